#include "comm/RequestWorker.h"
#include "meter/RegisterKeys.h"
#include "pages/CommonOrganizer.h"
#include "pages/PageKind.h"
#include "support/MessageBoxAnswers.h"
#include "support/CsvRecords.h"
#include "support/FileSizeLimit.h"
#include "support/MeterWindowFixture.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "support/WidgetFitCheck.h"
#include "widgets/BarChartFrame.h"
#include "widgets/PolarChartFrame.h"
#include "window/ViewWindow.h"

#include <QBarSet>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A log row's time as the table shows it: "yyyy-MM-dd HH:mm:ss", maybe with milliseconds.
QDateTime rowTime(const QString &text)
{
    return QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Whether a Parse text table names text as one of its choices.
bool tableNames(const QJsonObject &table, const QString &text)
{
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it.value().toString() == text)
            return true;
    }
    return false;
}

// The Event Log's reason whose text holds a comma: a sag that became an interruption
// and swelled on recovery.
const QString combinedEvent = QStringLiteral("Voltage Sag, Swell and Interruption");

int vxId(const char *name) { return RegisterKeys::id(0, QString::fromLatin1(name)); }

// The register ids of a log window's records, record after record: prefix_<n>_<field>.
QVector<int> windowFields(const char *prefix, int records, std::initializer_list<const char *> fields)
{
    QVector<int> ids;
    for (int n = 1; n <= records; ++n) {
        for (const char *field : fields)
            ids << RegisterKeys::id(0, QStringLiteral("%1_%2_%3").arg(QLatin1String(prefix)).arg(n).arg(field));
    }
    return ids;
}

// Whether a log cell shows the value the meter served: a float as the fewest digits that
// give it back, anything else as its text.
bool cellShows(const QString &cell, const QVariant &served)
{
    if (int(served.type()) == QMetaType::Float || int(served.type()) == QMetaType::Double)
        return !cell.isEmpty() && cell.toFloat() == served.toFloat();
    return cell == served.toString();
}

// The row counts a table goes through while a read runs, sampled every 50 ms from now on.
struct RowCounts
{
    explicit RowCounts(const QStandardItemModel *model)
    {
        QObject::connect(&sampler, &QTimer::timeout, [this, model]() {
            if (seen.isEmpty() || seen.last() != model->rowCount())
                seen << model->rowCount();
        });
        sampler.start(50);
    }
    void stop() { sampler.stop(); }

    QTimer sampler;
    QVector<int> seen;
};

} // namespace

// The VantrelX reading pages against the simulated VantrelX meter: the event and
// dual-source logs read record by record over Modbus TCP and RTU (pointer writes,
// the table filling while records arrive, Stop, CSV export), every reading page's
// read request, and the spectrum and phasor pages showing the meter's values.
class TestVantrelXReadingCycle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void logCycle_data();
    void logCycle();
    void pagesSendTheirReadBlocks();
    void chartsShowTheMetersValues();
    void monthTouCsvHeadersOverTheirColumns();
    void recordRowsPastTheCountShowNothing();
    void failedSaveIsShownAndKeepsTheFile();
    void savesWhileBusyNameTheirOwnFiles();

private:
    void connectMeter(bool rtu);
    void screenshot(const QString &name);
    void verifyTableReadable(const QString &when);
    template <class T>
    T *pageChild(const char *name) const
    {
        return window->pageWidget()->findChild<T *>(QLatin1String(name));
    }
    // The log pages opened on a meter that holds that many records, once the page has
    // read their number.
    void openEventLog(int latest);
    void openDualSourceLog(int records);
    // The steps of the log cycle, each page's CSV file named with the prefix.
    void readLatestEvents(const QString &prefix);
    void readThousandEvents(const QString &prefix);
    void readDualSourceLog(const QString &prefix);
    void stopLongDualSourceRead(const QString &prefix);
    // Each of the table's rows holds the record the meter serves under its number: the
    // event records from firstRecord on, the dual-source records from 1 on, in the windows
    // of ten and of five the log reads fetch them in.
    void verifyEventRows(const QStandardItemModel *model, int firstRecord, int rows);
    void verifyDualRows(const QStandardItemModel *model, int rows);
    void verifyRow(const QStandardItemModel *model, int row, int record, const QVector<QVariant> &served,
                   const QVector<QJsonObject> &texts);
    void verifyEventCsv(const QStandardItemModel *model, const QByteArray &csv);
    // Rows 1 to held show a record; the rows after them keep their numbers and show nothing.
    void verifyRowsHeld(const QStandardItemModel *model, int held, const QString &page);

    std::unique_ptr<TestWorkFolder> folder;
    std::unique_ptr<MeterWindowFixture> fixture;
    // What the fixture holds, by short names.
    SimulatedMeter *sim = nullptr;
    RequestWorker *worker = nullptr;
    ExportingViewWindow *window = nullptr;
    MessageBoxAnswerer answerer;
    QJsonObject parse;
};

void TestVantrelXReadingCycle::initTestCase()
{
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
    answerer.start();
    QFile file(folder->filePath(QStringLiteral("Parse/VantrelXV3/VantrelXV3_Parse.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    parse = QJsonDocument::fromJson(file.readAll()).object();
    QVERIFY(!parse.isEmpty());
}

void TestVantrelXReadingCycle::cleanup()
{
    fixture.reset();
    sim = nullptr;
    worker = nullptr;
    window = nullptr;
}

void TestVantrelXReadingCycle::screenshot(const QString &name)
{
    QDir().mkpath(QStringLiteral(QV_ARTIFACT_DIR));
    window->grab().save(QStringLiteral(QV_ARTIFACT_DIR) + QStringLiteral("/vantrelx-") + name + QStringLiteral(".png"));
}

void TestVantrelXReadingCycle::connectMeter(bool rtu)
{
    MeterWindowFixture::Options o;
    o.family = 0;
    o.firmware = QStringLiteral("6.06");
    o.serial = QStringLiteral("SIMX000019");
    o.rtu = rtu;
    o.windowSize = QSize(1280, 800);
    fixture.reset(new MeterWindowFixture(*folder, o));
    const bool started = fixture->start(new ExportingViewWindow);
    sim = fixture->sim();
    worker = fixture->worker();
    window = fixture->window<ExportingViewWindow>();
    QVERIFY2(started, qPrintable(fixture->errorText()));
}

// Every title of the page's table is whole, and once rows are in, every column is as
// wide as the first row's cell in it (the columns are fitted once, to the first records).
void TestVantrelXReadingCycle::verifyTableReadable(const QString &when)
{
    QCoreApplication::processEvents();
    auto *table = window->pageWidget()->findChild<QTableView *>(QStringLiteral("mainTable"));
    QVERIFY2(table, qPrintable(when));
    const QStringList cut = checkWidgetsFit(table);
    QVERIFY2(cut.isEmpty(), qPrintable(when + QStringLiteral(": ") + cut.join(QLatin1Char('\n'))));
    if (table->model()->rowCount() == 0)
        return;
    for (int c = 0; c < table->model()->columnCount(); ++c) {
        const QModelIndex cell = table->model()->index(0, c);
        const int needed = table->sizeHintForIndex(cell).width();
        QVERIFY2(table->columnWidth(c) >= needed,
                 qPrintable(QStringLiteral("%1: column %2 is %3 px, \"%4\" needs %5")
                                .arg(when)
                                .arg(c)
                                .arg(table->columnWidth(c))
                                .arg(cell.data().toString())
                                .arg(needed)));
    }
}

void TestVantrelXReadingCycle::verifyEventRows(const QStandardItemModel *model, int firstRecord, int rows)
{
    const QVector<int> fields = windowFields("EVENT", 10, {"TIME", "REASON", "RATED", "THRESHOLD", "HCYCLE"});
    const QJsonObject reasons = parse.value("EVENT_1_REASON").toObject().value("bitToStringTable").toObject();
    for (int first = 0; first < rows; first += 10) {
        const int batch = qMin(10, rows - first);
        const QVector<QVariant> served = fixture->servedLogFields(
            vxId("EVENT_READ_ALL"), {quint16(firstRecord + first), quint16(batch)}, vxId("EVENT_READ_WINDOW"), fields);
        QCOMPARE(served.size(), fields.size());
        for (int k = 0; k < batch; ++k) {
            verifyRow(model, first + k, firstRecord + first + k, served.mid(5 * k, 5), {QJsonObject(), reasons});
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void TestVantrelXReadingCycle::verifyDualRows(const QStandardItemModel *model, int rows)
{
    const QVector<int> fields = windowFields(
        "DUAL", 5, {"TIME", "CONTROL", "DIRECTION", "GRID_1", "GEN_1", "GRID_2", "GEN_2", "GRID_3", "GEN_3"});
    const QJsonObject modes = parse.value("DUAL_1_CONTROL").toObject().value("controlIntToStringTable").toObject();
    const QJsonObject directions =
        parse.value("DUAL_1_DIRECTION").toObject().value("directionIntToStringTable").toObject();
    for (int first = 0; first < rows; first += 5) {
        const QVector<QVariant> served = fixture->servedLogFields(vxId("DUAL_READ_NUMBER"), {quint16(first + 1)},
                                                                  vxId("DUAL_READ_ALL"), fields);
        QCOMPARE(served.size(), fields.size());
        for (int k = 0; k < qMin(5, rows - first); ++k) {
            verifyRow(model, first + k, first + k + 1, served.mid(9 * k, 9), {QJsonObject(), modes, directions});
            if (QTest::currentTestFailed())
                return;
        }
    }
}

// A row: its record number, then each field the meter served, a field with a text table
// (texts[i] not empty) as the text the table gives its value.
void TestVantrelXReadingCycle::verifyRow(const QStandardItemModel *model, int row, int record,
                                         const QVector<QVariant> &served, const QVector<QJsonObject> &texts)
{
    QCOMPARE(model->columnCount(), served.size() + 1);
    QCOMPARE(model->item(row, 0)->text(), QString::number(record));
    for (int f = 0; f < served.size(); ++f) {
        const QString cell = model->item(row, f + 1)->text();
        const QJsonObject table = texts.value(f);
        const QString text = table.value(served[f].toString()).toString();
        const bool shown = table.isEmpty() ? cellShows(cell, served[f]) : !text.isEmpty() && cell == text;
        QVERIFY2(shown,
                 qPrintable(QStringLiteral("record %1, column %2: \"%3\", the meter served %4 (%5)")
                                .arg(record)
                                .arg(f + 1)
                                .arg(cell, served[f].toString(), text)));
    }
}

void TestVantrelXReadingCycle::logCycle_data() { MeterWindowFixture::addTransportRows(); }

void TestVantrelXReadingCycle::logCycle()
{
    QFETCH(bool, rtu);
    connectMeter(rtu);
    if (QTest::currentTestFailed())
        return;
    const QString prefix = QString::fromLatin1(rtu ? "rtu-" : "tcp-");
    readLatestEvents(prefix);
    if (QTest::currentTestFailed())
        return;
    readThousandEvents(prefix);
    if (QTest::currentTestFailed())
        return;
    readDualSourceLog(prefix);
    if (QTest::currentTestFailed())
        return;
    stopLongDualSourceRead(prefix);
}

void TestVantrelXReadingCycle::openEventLog(int latest)
{
    QVERIFY(sim->setRegisters(0x8CFD, {quint16(latest)}));
    QVERIFY2(fixture->openPage(QStringLiteral("Event Log")), qPrintable(fixture->errorText()));
    auto *combo = pageChild<QComboBox>("readCombo");
    QVERIFY(combo);
    QVERIFY(waitUntil([&]() { return combo->property("latestRecord").toInt() == latest; }, 5000));
}

void TestVantrelXReadingCycle::openDualSourceLog(int records)
{
    QVERIFY(sim->setRegisters(0x6D01, {quint16(records)}));
    QVERIFY2(fixture->openPage(QStringLiteral("Dual Source")), qPrintable(fixture->errorText()));
    auto *statusFrame = pageChild<QFrame>("statusFrame");
    QVERIFY(statusFrame);
    QVERIFY(waitUntil(
        [&]() {
            auto *v = statusFrame->findChild<QLabel *>(QStringLiteral("value"));
            return v && v->text() == QString::number(records);
        },
        5000));
}

// The Event Log: the latest ten records in one window.
void TestVantrelXReadingCycle::readLatestEvents(const QString &prefix)
{
    const QJsonObject reasons = parse.value("EVENT_1_REASON").toObject().value("bitToStringTable").toObject();
    openEventLog(10);
    if (QTest::currentTestFailed())
        return;
    auto *combo = pageChild<QComboBox>("readCombo");
    auto *readButton = pageChild<QPushButton>("readButton");
    QVERIFY(readButton);
    QCOMPARE(combo->itemText(0), QStringLiteral("Read Latest 10 Records"));
    QCOMPARE(combo->itemText(2), QStringLiteral("Read 1000 Records"));
    verifyTableReadable(QStringLiteral("event log before the read"));
    if (QTest::currentTestFailed())
        return;
    combo->setCurrentIndex(0);
    const int mark = sim->requests().size();
    fixture->clearReports();
    readButton->click(); // the display runs inside the click
    auto *model = pageChild<QStandardItemModel>("mainModel");
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 10);
    const QVector<SimRequest> pointers = sim->writesSince(mark, 0x8CFE);
    QCOMPARE(pointers.size(), 1);
    QCOMPARE(pointers.first().count, 2);
    QCOMPARE(pointers.first().data, hexWords({1, 10}));
    QVERIFY(sim->requestsSince(mark).contains(SimRequest{3, 0x8D00, 80, QString()}));
    // Each row holds its own record: the records come one after another in time, and each
    // one's fields agree with each other (a sag past the sag threshold, a swell past the
    // swell threshold, of the rated voltage set; a sag that became an interruption and
    // swelled on recovery, past the sag threshold).
    const QMap<QString, QString> thresholdOf{{QStringLiteral("Voltage Sag"), QStringLiteral("90")},
                                             {QStringLiteral("Voltage Swell"), QStringLiteral("110")},
                                             {combinedEvent, QStringLiteral("90")}};
    QDateTime previous;
    for (int r = 0; r < 10; ++r) {
        const int n = r + 1;
        QCOMPARE(model->item(r, 0)->text(), QString::number(n));
        const QDateTime time = rowTime(model->item(r, 1)->text());
        QVERIFY2(time.isValid() && (previous.isNull() || time > previous), qPrintable(model->item(r, 1)->text()));
        previous = time;
        // The reason is the record's bit text looked up in the Parse table: words, not a number.
        const QString reason = model->item(r, 2)->text();
        QVERIFY2(thresholdOf.contains(reason) && tableNames(reasons, reason), qPrintable(reason));
        QCOMPARE(model->item(r, 3)->text(), QStringLiteral("100"));
        QCOMPARE(model->item(r, 4)->text(), thresholdOf.value(reason));
        QVERIFY(model->item(r, 5)->text().toInt() >= 1);
    }
    QVERIFY(model->item(0, 1)->text().startsWith(QStringLiteral("2023-07-18 00:0")));
    verifyEventRows(model, 1, 10);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(readButton->isEnabled());
    verifyTableReadable(QStringLiteral("event log after the read"));
    if (QTest::currentTestFailed())
        return;
    screenshot(prefix + QStringLiteral("event-log"));
    QByteArray csv;
    QVERIFY2(fixture->savePageTable(prefix + QStringLiteral("event-latest.csv"), &csv),
             qPrintable(fixture->errorText()));
    verifyEventCsv(model, csv);
}

// The saved Event Log as a spreadsheet reads it: the table's headers and rows, cell for
// cell, and the event whose reason holds a comma with its rating, threshold and
// half-cycles under their own headers.
void TestVantrelXReadingCycle::verifyEventCsv(const QStandardItemModel *model, const QByteArray &csv)
{
    QVector<QStringList> records;
    QString error;
    QVERIFY2(CsvRecords::read(csv, &records, &error), qPrintable(error));
    QCOMPARE(records.size(), model->rowCount() + 1);
    const QStringList header = records.first();
    QCOMPARE(header, (QStringList{"No.", "Time Stamp", "Reason", "Rating (V)", "Threshold (%)", "Half-cycle", ""}));
    int combined = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList shown;
        for (int c = 0; c < model->columnCount(); ++c)
            shown << model->item(r, c)->text();
        const QStringList &read = records.at(r + 1);
        QCOMPARE(read, shown + QStringList{""});
        if (read.at(header.indexOf("Reason")) != combinedEvent)
            continue;
        ++combined;
        QCOMPARE(read.at(header.indexOf("Rating (V)")), QStringLiteral("100"));
        QCOMPARE(read.at(header.indexOf("Threshold (%)")), QStringLiteral("90"));
        QCOMPARE(read.at(header.indexOf("Half-cycle")), QStringLiteral("14"));
    }
    QCOMPARE(combined, 1); // record 7 of the ten
}

// "Read 1000 Records" from record 1 of 35: four windows, the table filling while the
// slowed windows arrive.
void TestVantrelXReadingCycle::readThousandEvents(const QString &prefix)
{
    openEventLog(35);
    if (QTest::currentTestFailed())
        return;
    pageChild<QComboBox>("readCombo")->setCurrentIndex(2);
    if (auto *spin = pageChild<QSpinBox>("startNumSpin"))
        spin->setValue(1);
    QVERIFY(sim->delayOn(500, 3, 0x8D00));
    auto *model = pageChild<QStandardItemModel>("mainModel");
    RowCounts counts(model);
    const int mark = sim->requests().size();
    pageChild<QPushButton>("readButton")->click();
    counts.stop();
    QVERIFY(sim->clearFaults());
    QCOMPARE(model->rowCount(), 35);
    QVERIFY2(counts.seen.size() >= 3, qPrintable(QString::number(counts.seen.size()))); // 0, some, all
    QStringList pointerData;
    for (const SimRequest &r : sim->writesSince(mark, 0x8CFE))
        pointerData << r.data;
    QCOMPARE(pointerData, (QStringList{hexWords({1, 10}), hexWords({11, 10}), hexWords({21, 10}), hexWords({31, 5})}));
    for (int r = 0; r < 35; ++r)
        QCOMPARE(model->item(r, 0)->text(), QString::number(r + 1));
    verifyEventRows(model, 1, 35);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(fixture->savePageTable(prefix + QStringLiteral("event-1000.csv")), qPrintable(fixture->errorText()));
}

// The dual-source log: twelve records, window after window from record 1.
void TestVantrelXReadingCycle::readDualSourceLog(const QString &prefix)
{
    const QJsonObject modes = parse.value("DUAL_1_CONTROL").toObject().value("controlIntToStringTable").toObject();
    const QJsonObject directions =
        parse.value("DUAL_1_DIRECTION").toObject().value("directionIntToStringTable").toObject();
    openDualSourceLog(12);
    if (QTest::currentTestFailed())
        return;
    verifyTableReadable(QStringLiteral("dual-source log before the read"));
    if (QTest::currentTestFailed())
        return;
    const int mark = sim->requests().size();
    pageChild<QPushButton>("readButton")->click();
    auto *model = pageChild<QStandardItemModel>("mainModel");
    QCOMPARE(model->rowCount(), 12);
    verifyTableReadable(QStringLiteral("dual-source log after the read"));
    if (QTest::currentTestFailed())
        return;
    QStringList pointerData;
    for (const SimRequest &r : sim->writesSince(mark, 0x6D00)) {
        QCOMPARE(r.count, 1);
        pointerData << r.data;
    }
    QCOMPARE(pointerData, (QStringList{hexWords({1}), hexWords({6}), hexWords({11})}));
    // Every pointer write is followed by a read of the record window.
    const QVector<SimRequest> since = sim->requestsSince(mark);
    for (int i = 0; i < since.size(); ++i) {
        if (since.at(i).functionCode == 16 && since.at(i).address == 0x6D00) {
            QVERIFY(i + 1 < since.size());
            QCOMPARE(since.at(i + 1), (SimRequest{3, 0x6D03, 85, QString()}));
        }
    }
    // Each row holds its own record: the switches come one after another in time, each
    // with a mode and a direction the page names.
    QDateTime previous;
    for (int r = 0; r < 12; ++r) {
        const int n = r + 1;
        QCOMPARE(model->item(r, 0)->text(), QString::number(n));
        const QDateTime time = rowTime(model->item(r, 1)->text());
        QVERIFY2(time.isValid() && (previous.isNull() || time > previous), qPrintable(model->item(r, 1)->text()));
        previous = time;
        QVERIFY2(tableNames(modes, model->item(r, 2)->text()), qPrintable(model->item(r, 2)->text()));
        QVERIFY2(tableNames(directions, model->item(r, 3)->text()), qPrintable(model->item(r, 3)->text()));
    }
    QVERIFY(!model->item(0, 2)->text().isEmpty() && !model->item(0, 3)->text().isEmpty());
    verifyDualRows(model, 12);
    if (QTest::currentTestFailed())
        return;
    screenshot(prefix + QStringLiteral("dual-source"));
    QVERIFY2(fixture->savePageTable(prefix + QStringLiteral("dual.csv")), qPrintable(fixture->errorText()));
}

// A long dual-source read, slowed down: rows arrive while it runs, and Stop ends it
// between windows with the rows read so far.
void TestVantrelXReadingCycle::stopLongDualSourceRead(const QString &prefix)
{
    openDualSourceLog(60);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(sim->delayOn(300, 3, 0x6D03));
    auto *model = pageChild<QStandardItemModel>("mainModel");
    RowCounts counts(model);
    auto *stopButton = pageChild<QPushButton>("stopButton");
    QVERIFY(stopButton);
    QTimer::singleShot(2600, stopButton, [&]() { stopButton->click(); });
    const int mark = sim->requests().size();
    fixture->clearReports();
    pageChild<QPushButton>("readButton")->click();
    counts.stop();
    QVERIFY(waitUntil([&]() { return fixture->reports().contains(int(ViewReadDualSourceLog) * 100); }, 20000));
    QVERIFY(sim->clearFaults());
    QVERIFY2(counts.seen.size() >= 3, qPrintable(QString::number(counts.seen.size())));
    const int shown = model->rowCount();
    QVERIFY2(shown > 0 && shown < 60, qPrintable(QString::number(shown)));
    verifyDualRows(model, shown);
    if (QTest::currentTestFailed())
        return;
    const int windowsRead = sim->writesSince(mark, 0x6D00).size();
    QVERIFY2(windowsRead < 12, qPrintable(QString::number(windowsRead)));
    QCOMPARE(window->isBusy(), 0);
    QVERIFY2(fixture->savePageTable(prefix + QStringLiteral("dual-stopped.csv")), qPrintable(fixture->errorText()));
}

// Opening a page sends exactly its read blocks, in order, with their function codes.
void TestVantrelXReadingCycle::pagesSendTheirReadBlocks()
{
    connectMeter(false);
    if (QTest::currentTestFailed())
        return;
    CommonOrganizer *organizer = window->pageOrganizer();
    const char *pages[] = {"Real-Time Metering",
                           "High-Speed Metering",
                           "Real-Time Energy",
                           "Current Month TOU",
                           "Prior Month TOU",
                           "Dual Source",
                           "THD",
                           "Voltage Spectrum",
                           "Current Spectrum",
                           "Amplitude/Angle",
                           "Sequence Components",
                           "Phase Angles",
                           "I/O Module 1 Reading",
                           "I/O Module 2 Reading",
                           "Max/Min",
                           "SOE Log",
                           "Alarm Log",
                           "Event Log",
                           "Data Log 1 Reading",
                           "Data Log 2 Reading",
                           "Data Log 3 Reading",
                           "Data Log 4 Reading",
                           "System Status"};
    for (const char *name : pages) {
        const QString page = QString::fromLatin1(name);
        window->stopPeriodicRead();
        QVERIFY(waitUntil([this]() { return !worker->isAnyTaskBusy(); }, 10000));
        QVERIFY(sim->clearRequests());
        QVERIFY2(fixture->openPage(page), qPrintable(fixture->errorText()));
        const QVector<SimRequest> expected = blockRequests(organizer->getPageInfo(page).readBlocks);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(sim->requests().mid(0, expected.size()), expected);
        for (const SimRequest &r : sim->requests().mid(0, expected.size()))
            QVERIFY2(r.functionCode != 16, name); // opening a page writes nothing
    }
    // Alarm records with channels of the sample channel table: the channel column shows
    // the channel's name, the value column the value in the channel's scale, times the
    // primary ratio of the meter's own transformer set-up (400:100 PT, 100:5 and 50:5 CTs
    // on 5 A inputs), with the channel's unit.
    const QJsonObject channelValue = parse.value("ALARM_1_VALUE").toObject();
    const QJsonObject channels = parse.value("ALARM_1_CHANNEL").toObject().value("intToStringTable").toObject();
    const QMap<QString, float> ratios{
        {"voltPrimary", 4.0f}, {"currentPrimary", 20.0f}, {"currentNPrimary", 10.0f}, {"powerPrimary", 80.0f}};
    for (int n = 1; n <= 16; ++n)
        QVERIFY(sim->setRegisters(0x42AA + 10 * (n - 1),
                                  {quint16(n - 1), quint16(1000 + n)})); // ALARM_n_CHANNEL, ALARM_n_VALUE
    QVERIFY2(fixture->openPage(QStringLiteral("Alarm Log")), qPrintable(fixture->errorText()));
    auto *alarms = window->pageWidget()->findChild<QStandardItemModel *>(QStringLiteral("mainModel"));
    QVERIFY(alarms);
    QVERIFY(waitUntil([&]() { return alarms->item(0, 2) && !alarms->item(0, 2)->text().isEmpty(); }, 5000));
    QSet<QString> ratioNames;
    for (int r = 0; r < 16; ++r) {
        const QString channel = QString::number(r);
        QCOMPARE(alarms->item(r, 2)->text(), channels.value(channel).toString());
        const QString unit = channelValue.value("unitTable").toObject().value(channel).toString();
        const QString divisor = channelValue.value("valueTable").toObject().value(channel).toString().mid(1);
        const QString ratioName = channelValue.value("primaryTable").toObject().value(channel).toString();
        ratioNames << ratioName;
        const float value = float(1000 + r + 1) / divisor.toFloat() * ratios.value(ratioName, 1.0f);
        QCOMPARE(alarms->item(r, 3)->text(), QString::number(value, 'f', divisor.length() - 1) + unit);
    }
    QCOMPARE(ratioNames.size(), 5); // each of the four ratios and none
    QCOMPARE(alarms->item(1, 3)->text(), QStringLiteral("400.8 V"));
    QCOMPARE(alarms->item(9, 3)->text(), QStringLiteral("20.200 A"));
    for (const char *name : {"Amplitude/Angle", "Max/Min", "Alarm Log", "Current Month TOU", "Real-Time Metering",
                             "I/O Module 1 Reading"}) {
        QVERIFY2(fixture->openPage(QString::fromLatin1(name)), qPrintable(fixture->errorText()));
        QTest::qWait(300);
        screenshot(QString::fromLatin1(name).replace('/', '-').replace(' ', '-').toLower());
    }
}

// The spectrum bars and the phasors show what the meter holds.
void TestVantrelXReadingCycle::chartsShowTheMetersValues()
{
    connectMeter(false);
    if (QTest::currentTestFailed())
        return;
    // Harmonic ratios in hundredths of a percent: order n of V AN reads n / 4 %,
    // order n of I C reads n / 10 %.
    QVector<quint16> vLow, vHigh, iLow, iHigh;
    for (int n = 2; n <= 31; ++n) {
        vLow << quint16(25 * n);
        iLow << quint16(10 * n);
    }
    for (int n = 32; n <= 63; ++n) {
        vHigh << quint16(25 * n);
        iHigh << quint16(10 * n);
    }
    QVERIFY(sim->setRegisters(0x4062, vLow));
    QVERIFY(sim->setRegisters(0x4500, vHigh));
    QVERIFY(sim->setRegisters(0x410A, iLow));
    QVERIFY(sim->setRegisters(0x45A0, iHigh));

    struct Chart
    {
        const char *page;
        int chart;
        float step;
    };
    for (const Chart &c : {Chart{"Voltage Spectrum", 0, 0.25f}, Chart{"Current Spectrum", 2, 0.1f}}) {
        QVERIFY2(fixture->openPage(QString::fromLatin1(c.page)), qPrintable(fixture->errorText()));
        const QList<BarChartFrame *> charts = window->pageWidget()->findChildren<BarChartFrame *>();
        QCOMPARE(charts.size(), 3);
        BarChartFrame *chart = charts.at(c.chart);
        QVERIFY(waitUntil([&]() { return qFuzzyCompare(chart->barSet()->at(0), qreal(2 * c.step)); }, 5000));
        QCOMPARE(chart->barSet()->count(), 62);
        for (int j = 0; j < 62; ++j)
            QVERIFY2(qAbs(chart->barSet()->at(j) - qreal((j + 2) * c.step)) < 1e-4, qPrintable(QString::number(j)));
        QTest::qWait(300);
        screenshot(QString::fromLatin1(c.page).replace(' ', '-').toLower());
    }

    // Voltage parts in tenths, current parts in thousandths: positive VA 220 + 0j and
    // IA 3 + 4j, negative VA 0 + 10j.
    QVector<quint16> parts(12, 0);
    parts[0] = 2200; // SEQ_POS_UA_R
    parts[3] = 100;  // SEQ_NEG_UA_I
    parts[6] = 3000; // SEQ_POS_IA_R
    parts[7] = 4000; // SEQ_POS_IA_I
    QVERIFY(sim->setRegisters(0x4294, parts));
    QVERIFY2(fixture->openPage(QStringLiteral("Sequence Components")), qPrintable(fixture->errorText()));
    auto *frame = window->pageWidget()->findChild<PolarChartFrame *>();
    QVERIFY(frame);
    QVERIFY(waitUntil([&]() { return frame->data().size() == 3 && frame->data().at(0).size() == 2; }, 5000));
    QVERIFY(qAbs(frame->data().at(0).at(0).second - 220.0f) < 1e-3);
    QVERIFY(qAbs(frame->data().at(0).at(0).first) < 1e-3);
    QVERIFY(qAbs(frame->data().at(0).at(1).second - 5.0f) < 1e-3);
    QVERIFY(qAbs(frame->data().at(1).at(0).second - 10.0f) < 1e-3);
    QVERIFY(qAbs(frame->data().at(1).at(0).first - 90.0f) < 1e-2);
    QStringList tabs;
    for (int t = 0; t < frame->tabWidget()->count(); ++t)
        tabs << frame->tabWidget()->tabText(t);
    QCOMPARE(tabs, (QStringList{"Positive Sequence", "Negative Sequence", "Zero Sequence"}));
    // The two unbalance rows above the chart.
    auto *unbalance = window->pageWidget()->findChild<QLabel *>(QStringLiteral("value%1").arg(vxId("UNBAL_U_1S")));
    QVERIFY(unbalance);
    QVERIFY(waitUntil([&]() { return !unbalance->text().isEmpty(); }, 5000));
    QTest::qWait(300);
    screenshot(QStringLiteral("sequence-components"));

    // Phase angles in tenths of a degree: V BN 240, V CN 120, I A 30, I B 270, I C 150.
    QVERIFY(sim->setRegisters(0x42A0, {2400, 1200, 300, 2700, 1500}));
    QVERIFY2(fixture->openPage(QStringLiteral("Phase Angles")), qPrintable(fixture->errorText()));
    frame = window->pageWidget()->findChild<PolarChartFrame *>();
    QVERIFY(frame);
    QVERIFY(waitUntil([&]() { return frame->data().size() == 1 && frame->data().at(0).size() == 6; }, 5000));
    const QVector<PhasorPoint> points = frame->data().at(0);
    const float angles[] = {0, 240, 120, 30, 270, 150};
    for (int p = 0; p < 6; ++p)
        QVERIFY2(qAbs(points.at(p).first - angles[p]) < 1e-3, qPrintable(QString::number(p)));
    QCOMPARE(points.at(3).second, points.at(0).second / 2.0f);
    QCOMPARE(frame->tabWidget()->tabText(0), QStringLiteral("Phase Angles"));
    QTest::qWait(300);
    screenshot(QStringLiteral("phase-angles"));
}

// Each table of a saved Month TOU page reads back, as a spreadsheet reads it, as the page
// shows it: the table's title in the place of its first header cell, the other headers over
// their columns, every row cell for cell, and an empty line after the table.
void TestVantrelXReadingCycle::monthTouCsvHeadersOverTheirColumns()
{
    connectMeter(false);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QDir().mkpath(folder->filePath(QStringLiteral("Export"))));
    for (const char *name : {"Current Month TOU", "Prior Month TOU"}) {
        const QString page = QString::fromLatin1(name);
        QVERIFY2(fixture->openPage(page), qPrintable(fixture->errorText()));
        QVERIFY(fixture->quietPage()); // the tables stay as they are while they are compared
        const QList<QTableView *> tables = window->pageWidget()->findChildren<QTableView *>(
            QStringLiteral("mainTable"));
        QCOMPARE(tables.size(), 3);
        window->exportFileName = folder->filePath(QStringLiteral("Export/") + page + QStringLiteral(".csv"));
        QFile::remove(window->exportFileName);
        pageChild<QPushButton>("saveButton")->click();
        QFile file(window->exportFileName);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        QVector<QStringList> records;
        QString error;
        QVERIFY2(CsvRecords::read(file.readAll(), &records, &error), qPrintable(error));

        const QStringList titles{QStringLiteral("(") + page + QStringLiteral(" (Accumulated))"),
                                 QStringLiteral("(") + page + QStringLiteral(" (Incremental))"),
                                 QStringLiteral("(Maximum Demand)")};
        QVector<QStringList> shown;
        for (int t = 0; t < tables.size(); ++t) {
            const QAbstractItemModel *model = tables.at(t)->model();
            QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Parameter"));
            QStringList header{titles.at(t)};
            for (int c = 1; c < model->columnCount(); ++c)
                header << model->headerData(c, Qt::Horizontal).toString();
            shown << header + QStringList{""};
            for (int r = 0; r < model->rowCount(); ++r) {
                QStringList row;
                for (int c = 0; c < model->columnCount(); ++c)
                    row << model->index(r, c).data().toString();
                shown << row + QStringList{""};
            }
            shown << QStringList{""};
        }
        QCOMPARE(records, shown);
        // The first record's values stand under "Sharp", the row's name under the title.
        QCOMPARE(records.at(0).at(1), QStringLiteral("Sharp"));
        QCOMPARE(records.at(0).at(5), QStringLiteral("Total"));
        QVERIFY(!records.at(1).at(1).isEmpty() && !records.at(1).at(5).isEmpty());
    }
}

void TestVantrelXReadingCycle::verifyRowsHeld(const QStandardItemModel *model, int held, const QString &page)
{
    for (int r = 0; r < model->rowCount(); ++r) {
        QCOMPARE(model->item(r, 0)->text(), QString::number(r + 1));
        for (int c = 1; c < model->columnCount(); ++c) {
            const QString cell = model->item(r, c) ? model->item(r, c)->text() : QString();
            QVERIFY2(r < held ? !cell.isEmpty() : cell.isEmpty(),
                     qPrintable(QStringLiteral("%1 row %2 of %3 held, column %4: \"%5\"")
                                    .arg(page)
                                    .arg(r + 1)
                                    .arg(held)
                                    .arg(c + 1)
                                    .arg(cell)));
        }
    }
}

// The Alarm Log and the SOE Log show as many records as the meter counts: the rows past its
// count keep their numbers and show nothing; after "Clear Alarm Log" no row shows a record.
void TestVantrelXReadingCycle::recordRowsPastTheCountShowNothing()
{
    connectMeter(false);
    if (QTest::currentTestFailed())
        return;
    const struct
    {
        const char *page;
        const char *count;
        int countAddress;
        int rows;
        int held;
    } logs[] = {{"Alarm Log", "ALARM_NUMBER", 0x1032, 16, 5},
                {"SOE Log", "SOE_NUMBER", 0x1033, 20, 7},
                {"Alarm Log", "ALARM_NUMBER", 0x1032, 16, 16}};
    for (const auto &log : logs) {
        const QString page = QString::fromLatin1(log.page);
        QVERIFY(sim->setRegisters(log.countAddress, {quint16(log.held)}));
        QVERIFY2(fixture->openPage(page), qPrintable(fixture->errorText()));
        auto *model = pageChild<QStandardItemModel>("mainModel");
        QVERIFY(model);
        QCOMPARE(model->rowCount(), log.rows);
        auto *count = window->pageWidget()->findChild<QWidget *>(QString::number(vxId(log.count)));
        QVERIFY(count);
        QCOMPARE(count->findChild<QLabel *>(QStringLiteral("value"))->text(), QString::number(log.held));
        verifyRowsHeld(model, log.held, page);
        if (QTest::currentTestFailed())
            return;
    }

    // Cleared as the user clears it: the meter counts no record and its records read as zeros.
    auto *clear = window->pageWidget()->findChild<QWidget *>(QString::number(vxId("ALARM_CLEAR")));
    QVERIFY(clear);
    fixture->clearReports();
    clear->findChild<QPushButton *>(QStringLiteral("clearButton"))->click();
    QVERIFY(waitUntil([&]() { return fixture->reports().contains(int(ViewClear) * 100); }, 10000));
    QCOMPARE(sim->registers(0x1032, 1), QVector<quint16>{0});
    QCOMPARE(sim->registers(0x42A9, 4), (QVector<quint16>{0, 0, 0, 0}));
    auto *model = pageChild<QStandardItemModel>("mainModel");
    auto *count = window->pageWidget()->findChild<QWidget *>(QString::number(vxId("ALARM_NUMBER")));
    QVERIFY(waitUntil([&]() { return count->findChild<QLabel *>(QStringLiteral("value"))->text() == "0"; }, 10000));
    verifyRowsHeld(model, 0, QStringLiteral("Alarm Log"));
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(300);
    screenshot(QStringLiteral("alarm-log-cleared"));
}

// A save that cannot write its file says so with the file's name, the way each kind of
// save writes: an ordinary page through the worker, a Month TOU page in the window. A file
// the save would have replaced is left as it was, and nothing else is left beside it.
void TestVantrelXReadingCycle::failedSaveIsShownAndKeepsTheFile()
{
    connectMeter(false);
    if (QTest::currentTestFailed())
        return;
    // A folder of its own: the other tests' files stay in "Export".
    const QString exportFolder = folder->filePath(QStringLiteral("Export/failed"));
    QVERIFY(QDir().mkpath(exportFolder));
    QVERIFY(folder->writeFile(QStringLiteral("Export/failed/notes.txt"), "a file, not a folder\n"));
    const QByteArray oldCsv("saved yesterday,\n");
    for (const char *name : {"Alarm Log", "Current Month TOU"}) {
        const QString page = QString::fromLatin1(name);
        QVERIFY2(fixture->openPage(page), qPrintable(fixture->errorText()));
        QVERIFY(fixture->quietPage());
        for (const bool diskFull : {false, true}) {
            const QString target = diskFull ? exportFolder + QStringLiteral("/kept.csv")
                                            : exportFolder + QStringLiteral("/notes.txt/table.csv");
            if (diskFull)
                QVERIFY(folder->writeFile(QStringLiteral("Export/failed/kept.csv"), oldCsv));
            window->exportFileName = target;
            QSignalSpy status(window, &ViewWindow::statusMsgSig);
            fixture->clearReports();
            {
                FileSizeLimit limit(diskFull ? 64 : RLIM_INFINITY);
                QVERIFY(limit.active);
                pageChild<QPushButton>("saveButton")->click();
                QVERIFY2(waitUntil([&]() { return status.count() > 0; }, 10000),
                         qPrintable(page + (diskFull ? " disk full" : " folder a file")));
            }
            QCOMPARE(status.count(), 1);
            const QString shown = status.first().at(1).toString();
            QVERIFY2(shown.contains(QStringLiteral("Failed")) && shown.contains(target), qPrintable(shown));
            QVERIFY(!fixture->reports().contains(int(ViewSaveExportFile) * 100));
            QFile kept(exportFolder + QStringLiteral("/kept.csv"));
            if (diskFull) {
                QVERIFY(kept.open(QIODevice::ReadOnly));
                QCOMPARE(kept.readAll(), oldCsv);
            }
            QCOMPARE(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                     diskFull ? (QStringList{"kept.csv", "notes.txt"}) : (QStringList{"notes.txt"}));
            QFile::remove(exportFolder + QStringLiteral("/kept.csv"));
        }
    }
}

// Two saves asked for while the meter is busy: they wait in the worker's queue and run in
// the order they were asked for, after the read. Each result names its own file.
void TestVantrelXReadingCycle::savesWhileBusyNameTheirOwnFiles()
{
    connectMeter(false);
    if (QTest::currentTestFailed())
        return;
    const QString exportFolder = folder->filePath(QStringLiteral("Export/busy"));
    QVERIFY(QDir().mkpath(exportFolder));
    QVERIFY(folder->writeFile(QStringLiteral("Export/busy/notes.txt"), "a file, not a folder\n"));
    const QString failing = exportFolder + QStringLiteral("/notes.txt/first.csv");
    const QString written = exportFolder + QStringLiteral("/second.csv");
    const QString page = QStringLiteral("Alarm Log");
    QVERIFY2(fixture->openPage(page), qPrintable(fixture->errorText()));
    QVERIFY(fixture->quietPage());
    QSignalSpy status(window, &ViewWindow::statusMsgSig);
    fixture->clearReports();

    // The meter is busy with a slow read when the saves are asked for.
    QVERIFY(sim->delayOn(800));
    const std::shared_ptr<void> undelay(nullptr, [this](void *) { sim->clearFaults(); });
    worker->modbusPageReadStart(fixture->key(), window->pageOrganizer()->getPageInfo(page).readBlocks, {});
    QVERIFY(worker->isAnyTaskBusy());
    QTimer::singleShot(200, window, [this, written] {
        window->exportFileName = written;
        pageChild<QPushButton>("saveButton")->click();
    });
    window->exportFileName = failing;
    pageChild<QPushButton>("saveButton")->click(); // returns at once: its save waits in the queue
    const int savedWell = MeterWindowFixture::report(ViewSaveExportFile);
    const int savedBadly = MeterWindowFixture::report(ViewSaveExportFile, 1);
    QVERIFY(waitUntil([&]() { return fixture->reports().contains(savedWell); }, 20000));
    QVERIFY(fixture->reports().indexOf(savedBadly) >= 0);
    QVERIFY(fixture->reports().indexOf(savedBadly) < fixture->reports().indexOf(savedWell));

    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(1).toString(), ViewWindow::exportFailedText(failing));
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), pageTableAsCsv(window->pageWidget()));
}

QTEST_MAIN(TestVantrelXReadingCycle)
#include "tst_vantrelx_reading_cycle.moc"
