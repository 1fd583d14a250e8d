// What an OvriDC EV meter window shows and saves is what the simulated meter holds: the
// energy counters of a data log, kept as signed 32-bit thousandths, to their last digit
// in the table and in its CSV file; a save confirmed over an existing file leaves that
// save alone in it; the data-log pages' free sectors and record size; the System Status
// page's controls where they were drawn once its first read fills it.
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "meter/RegisterKeys.h"
#include "support/MessageBoxAnswers.h"
#include "support/MeterWindowFixture.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "window/ViewWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

int ovriId(const char *name) { return RegisterKeys::id(2, QString::fromLatin1(name)); }

// Signed 32-bit thousandths written as a decimal with three places, in integers only:
// 22904120 gives 22904.120, -5 gives -0.005.
QString thousandths(quint16 high, quint16 low)
{
    const qint64 n = qint32(quint32(high) << 16 | low);
    const qint64 whole = (n < 0 ? -n : n) / 1000, part = (n < 0 ? -n : n) % 1000;
    return QString(n < 0 ? "-" : "") + QString::number(whole) + "." + QString::number(part).rightJustified(3, '0');
}

QByteArray csvLine(const QStringList &cells)
{
    QByteArray line;
    for (const QString &cell : cells)
        line += cell.toLocal8Bit() + ',';
    return line + '\n';
}

} // namespace

class TestMeterValuesShown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dataLogCountersKeepEveryDigit();
    void confirmedReplaceLeavesOneTable();
    void dataLogSectorsAndRecordSize();
    void clockControlsStayWhereDrawn();

private:
    // Reads the latest records of Data Log 3 (the energy counters) into its table.
    bool readDataLog3();
    // The table the meter served for the records read since mark, cell for cell as the
    // meter holds them: record number, time stamp, six counters.
    QVector<QStringList> servedRows(int mark) const;

    std::unique_ptr<TestWorkFolder> folder;
    std::unique_ptr<MeterWindowFixture> fixture;
    MessageBoxAnswerer answerer;
    ExportingViewWindow *window = nullptr;
};

void TestMeterValuesShown::initTestCase()
{
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
    answerer.start();
    MeterWindowFixture::Options o;
    o.family = 2;
    o.serial = QStringLiteral("E015_77");
    fixture.reset(new MeterWindowFixture(*folder, o));
    QVERIFY2(fixture->start(new ExportingViewWindow), qPrintable(fixture->errorText()));
    window = fixture->window<ExportingViewWindow>();
    QVERIFY(window);
}

bool TestMeterValuesShown::readDataLog3()
{
    if (!fixture->openPage(QStringLiteral("Data Log 3 Reading")))
        return false;
    auto *readButton = window->pageWidget()->findChild<QPushButton *>(QStringLiteral("readButton"));
    auto *combo = window->pageWidget()->findChild<QComboBox *>(QStringLiteral("readCombo"));
    if (!readButton || !combo)
        return false;
    combo->setCurrentIndex(0);
    readButton->click(); // the table fills inside the click
    return true;
}

QVector<QStringList> TestMeterValuesShown::servedRows(int mark) const
{
    Meter *meter = MeterRegistry::instance()->meter(fixture->key());
    const RegisterDefinition pointerDef = meter->registerDefinition(ovriId("LOG123_READ_ALL"));
    const RegisterDefinition windowDef = meter->registerDefinition(ovriId("LOG123_READ_WINDOW"));
    QVector<QStringList> rows;
    for (const SimRequest &write : fixture->sim()->writesSince(mark, pointerDef.address)) {
        QVector<quint16> pointer;
        for (int i = 0; i + 4 <= write.data.size(); i += 4)
            pointer << quint16(write.data.mid(i, 4).toUInt(nullptr, 16));
        const QVector<quint16> w = fixture->sim()->servedWindow(pointerDef.address, pointer, windowDef.address,
                                                                windowDef.count);
        if (w.size() < 17)
            return {};
        // Two words of record number, the time stamp in three words of bytes, then the counters.
        QStringList row{QString::number((quint32(w[0]) << 16 | w[1]) + 1)};
        auto byte = [&w](int k) {
            return QString::number((w[2 + k / 2] >> (k % 2 ? 0 : 8)) & 0xFF).rightJustified(2, '0');
        };
        row << "20" + byte(0) + "-" + byte(1) + "-" + byte(2) + " " + byte(3) + ":" + byte(4) + ":" + byte(5);
        for (int f = 0; f < 6; ++f)
            row << thousandths(w[5 + 2 * f], w[6 + 2 * f]);
        rows << row;
    }
    return rows;
}

void TestMeterValuesShown::dataLogCountersKeepEveryDigit()
{
    // The counters' header comes from the log's setting page.
    QVERIFY(fixture->openPage(QStringLiteral("Data Log 3"), false));
    const int mark = fixture->sim()->requests().size();
    QVERIFY(readDataLog3());
    auto *model = window->pageWidget()->findChild<QStandardItemModel *>(QStringLiteral("mainModel"));
    QVERIFY(model);
    const QVector<QStringList> served = servedRows(mark);
    QVERIFY(!served.isEmpty());
    QCOMPARE(model->rowCount(), served.size());
    QCOMPARE(model->columnCount(), 8);
    for (int r = 0; r < served.size(); ++r) {
        for (int c = 0; c < 8; ++c) {
            QVERIFY2(model->item(r, c)->text() == served[r][c],
                     qPrintable(QStringLiteral("row %1, column %2: \"%3\", the meter holds \"%4\"")
                                    .arg(r + 1)
                                    .arg(c + 1)
                                    .arg(model->item(r, c)->text(), served[r][c])));
        }
    }

    // The CSV file, byte for byte: the header, then the rows as the meter holds them.
    QByteArray csv;
    QVERIFY2(fixture->savePageTable(QStringLiteral("energy.csv"), &csv), qPrintable(fixture->errorText()));
    QStringList header;
    for (int c = 0; c < model->columnCount(); ++c)
        header << model->headerData(c, Qt::Horizontal).toString();
    QByteArray expected = csvLine(header);
    for (const QStringList &row : served)
        expected += csvLine(row);
    QCOMPARE(csv, expected);
}

void TestMeterValuesShown::confirmedReplaceLeavesOneTable()
{
    QVERIFY(readDataLog3());
    QByteArray first;
    QVERIFY2(fixture->savePageTable(QStringLiteral("again.csv"), &first), qPrintable(fixture->errorText()));

    // Saved again under the same name, the replacement confirmed in the save dialog.
    QVERIFY(readDataLog3());
    fixture->clearReports();
    window->pageWidget()->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
    QVERIFY(waitUntil([this]() { return fixture->reports().contains(MeterWindowFixture::report(ViewSaveExportFile)); },
                      10000));
    QFile file(window->exportFileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray second = file.readAll();
    QCOMPARE(second, pageTableAsCsv(window->pageWidget()));
    QCOMPARE(second.count("No.,TimeStamp,"), 1);
    QCOMPARE(second, first);
}

void TestMeterValuesShown::dataLogSectorsAndRecordSize()
{
    // The simulated meter gives logs 1 to 3 40, 30 and 20 of the 100 sectors.
    for (const char *page : {"Data Log 1", "Data Log 2", "Data Log 3"}) {
        QVERIFY(fixture->openPage(QString::fromLatin1(page), false));
        auto *sectors = window->pageWidget()->findChild<QLabel *>(QStringLiteral("sectorLabel"));
        QVERIFY(sectors);
        QCOMPARE(sectors->text(), QStringLiteral("Sectors (10 remain)"));
    }

    // A record of log 1 takes 2 bytes a register of its 14 and 12 more: 40 bytes.
    QVERIFY(fixture->openPage(QStringLiteral("Data Log 1 Reading")));
    QWidget *container = window->pageWidget()->findChild<QWidget *>(QString::number(ovriId("LOG1_RECORD_SIZE")));
    QVERIFY(container);
    QCOMPARE(container->findChild<QLabel *>(QStringLiteral("value"))->text(), QStringLiteral("40"));
    QStringList texts;
    for (const QLabel *label : container->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY2(texts.contains(QStringLiteral("Bytes")) && !texts.contains(QStringLiteral("Registers")),
             qPrintable(texts.join(" | ")));
}

void TestMeterValuesShown::clockControlsStayWhereDrawn()
{
    // A slow meter: System Status is drawn, and its first read fills the meter's clock only
    // later. A click aimed at "Set Device Clock" or the clock's choices meanwhile must land
    // where they stand once the time is shown: nothing moves when the read fills the page.
    QVERIFY2(fixture->quietPage(), qPrintable(fixture->errorText()));
    SimulatedMeter *sim = fixture->sim();
    QVERIFY2(sim->pause(), qPrintable(sim->errorText()));
    QVERIFY(fixture->openTreePage("reading_tree", QStringLiteral("System Status")));
    QWidget *page = window->pageWidget();
    QWidget *clockItem = page->findChild<QWidget *>(QString::number(ovriId("METER_WRITE_TIME")));
    QWidget *timeItem = page->findChild<QWidget *>(QString::number(ovriId("METER_TIME")));
    QVERIFY(clockItem && timeItem);
    auto *timeValue = timeItem->findChild<QLabel *>(QStringLiteral("value"));
    QVERIFY(timeValue);
    const QList<QWidget *> controls{clockItem->findChild<QPushButton *>(QStringLiteral("setTimeButton")),
                                    clockItem->findChild<QDateTimeEdit *>(QStringLiteral("customTimeEdit")),
                                    clockItem->findChildren<QRadioButton *>().value(0),
                                    clockItem->findChildren<QRadioButton *>().value(1)};
    QVERIFY(!controls.contains(nullptr));
    auto places = [&] {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVector<QRect> rects;
        for (QWidget *control : controls)
            rects << QRect(control->mapTo(window, QPoint(0, 0)), control->size());
        return rects;
    };
    QVERIFY2(timeValue->text().isEmpty(), qPrintable(timeValue->text())); // the read is held
    const QVector<QRect> drawn = places();
    QVERIFY(sim->resume());
    QTRY_VERIFY_WITH_TIMEOUT(!timeValue->text().isEmpty(), 20000);
    QVERIFY2(fixture->waitUntilIdle(), "the window or the worker stayed busy");
    const QVector<QRect> filled = places();
    for (int i = 0; i < controls.size(); ++i)
        QVERIFY2(filled.at(i) == drawn.at(i),
                 qPrintable(QStringLiteral("%1 drawn at %2,%3 %4x%5, at %6,%7 %8x%9 once \"%10\" is shown")
                                .arg(controls.at(i)->objectName().isEmpty() ? controls.at(i)->metaObject()->className()
                                                                            : controls.at(i)->objectName())
                                .arg(drawn.at(i).x())
                                .arg(drawn.at(i).y())
                                .arg(drawn.at(i).width())
                                .arg(drawn.at(i).height())
                                .arg(filled.at(i).x())
                                .arg(filled.at(i).y())
                                .arg(filled.at(i).width())
                                .arg(filled.at(i).height())
                                .arg(timeValue->text())));
    // Every text still wholly shown.
    QVERIFY2(timeValue->width() >= timeValue->sizeHint().width(), qPrintable(timeValue->text()));
}

QTEST_MAIN(TestMeterValuesShown)
#include "tst_meter_values_shown.moc"
