#include "config/AppSetting.h"
#include "firmware/MeterUpdateWindow.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "support/TestWorkFolder.h"
#include "widgets/SelectCheckBox.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <thread>

namespace {

// Stands in for the request worker: the same signals, emitted from a thread of
// its own so that they arrive queued as the pool threads' do.
class WorkerSignals : public QObject
{
    Q_OBJECT
signals:
    void sendBinInfo(QString model, QString hardVer);
    void sendDeviceInfo(int comNum, QString model, QString hardVer, QString softVer);
    void meterUpdateConnectFinished(int comNum, int ret);
    void sendUpdateStatus(int comNum, float status);
    void meterWriteFinished(int comNum, int ret);
};

} // namespace

class TestMeterUpdateWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void tableShowsEachPortsMeter();
    void emptyLists();
    void tickingKeepsEachPortOnce();
    void selectAllAlternates();
    void reopenForgetsTicksAndFile();
    void connectRefusals();
    void fileDialog();
    void connectPhaseOverQueuedSignals();
    void matchVerdict_data();
    void matchVerdict();
    void versionTexts();
    void progressTexts_data();
    void progressTexts();
    void writePhase();
    void resultsForUnknownPort();

private:
    QTableWidget *table() const { return window->findChild<QTableWidget *>("com_table"); }
    QLabel *label(const char *name) const { return window->findChild<QLabel *>(name); }
    QPushButton *button(const char *name) const { return window->findChild<QPushButton *>(name); }
    QString cell(int row, int column) const
    {
        const QTableWidgetItem *item = table()->item(row, column);
        return item ? item->text() : QString();
    }
    SelectCheckBox *box(int row) const
    {
        QWidget *w = table()->cellWidget(row, 0);
        return w ? qobject_cast<SelectCheckBox *>(w->layout()->itemAt(0)->widget()) : nullptr;
    }
    // Picks the file in the dialog that selectFile opens (or cancels it).
    void chooseFile(const QString &path);

    std::unique_ptr<TestWorkFolder> work;
    std::unique_ptr<MeterUpdateWindow> window;
    QList<Meter *> meters;
};

void TestMeterUpdateWindow::initTestCase()
{
    work = std::make_unique<TestWorkFolder>();
    QVERIFY(work->activate());
    // The dialog accepts existing files only.
    QVERIFY(work->writeFile("VX01_Main_315.mfw", "FW"));
    QVERIFY(work->writeFile("my_fw_folder/AHB_V3_615_Release.mfw", "FW"));
}

void TestMeterUpdateWindow::init()
{
    window = std::make_unique<MeterUpdateWindow>();
    window->show();
    MeterRegistry::instance()->clear();
    const struct
    {
        const char *key;
        const char *serial;
        int model;
    } rows[] = {{"Com5", "S-0005", 0},
                {"Com7", "S-0007", 2},
                {"Com9", "S-0009", 1},
                {"Com3Slave2", "S-0302", 0},
                {"192.168.1.12", "S-TCP", 1}};
    for (const auto &r : rows) {
        auto *meter = new Meter;
        meter->setSerialNumber(r.serial);
        meter->setModel(MeterModel(r.model));
        MeterRegistry::instance()->insert(SortString(r.key), meter);
        meters.append(meter);
    }
}

void TestMeterUpdateWindow::cleanup()
{
    window.reset();
    MeterRegistry::instance()->clear();
    qDeleteAll(meters);
    meters.clear();
}

void TestMeterUpdateWindow::chooseFile(const QString &path)
{
    QTimer::singleShot(200, window.get(), [path] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            // Never leave a modal loop running: close whatever is open.
            if (auto *other = qobject_cast<QDialog *>(modal))
                other->reject();
            QFAIL("no file dialog");
        }
        QCOMPARE(dialog->windowTitle(), QString("Open Configuration File"));
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Type the path as a user would; the dialog checks that the file exists.
        auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
        QVERIFY(edit);
        edit->setText(path);
        static_cast<QDialog *>(dialog)->accept();
        if (QApplication::activeModalWidget() == dialog) {
            dialog->reject();
            QFAIL("the file dialog refused the file");
        }
    });
    window->selectFile();
}

void TestMeterUpdateWindow::form()
{
    QCOMPARE(window->objectName(), QString("MeterUpdateWindow"));
    QCOMPARE(window->windowTitle(), QString("Meter Update"));
    QCOMPARE(window->size(), QSize(800, 500));
    QCOMPARE(table()->columnCount(), 7);
    QStringList headers;
    for (int c = 0; c < 7; ++c)
        headers << table()->horizontalHeaderItem(c)->text();
    QCOMPARE(headers,
             QStringList(
                 {"Select", "Com Port", "Serial Number", "Model", "Hardware\nVersion", "Software\nVersion", "Status"}));
    QCOMPARE(table()->columnWidth(0), 50);
    QCOMPARE(table()->columnWidth(6), 120);
    QCOMPARE(table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!button("proceed_button")->isEnabled());
    QCOMPARE(button("select_button")->text(), QString("Select Firmware File"));
    QCOMPARE(button("connect_button")->geometry(), QRect(140, 110, 100, 30));
    QVERIFY(button("scan_button")->styleSheet().contains("border-radius:8px;"));
}

void TestMeterUpdateWindow::tableShowsEachPortsMeter()
{
    window->setUpdateTable({3, 5, 7, 9}, MeterRegistry::instance()->keys().toVector());
    QCOMPARE(table()->rowCount(), 4);
    const QStringList ports{"Com 3", "Com 5", "Com 7", "Com 9"};
    const QStringList serials{"", "S-0005", "S-0007", "S-0009"};
    const QStringList models{"", "VantrelX-V3", "", "VantrelM-V4"};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(cell(row, 1), ports[row]);
        QCOMPARE(cell(row, 2), serials[row]);
        QCOMPARE(cell(row, 3), models[row]);
        QCOMPARE(table()->item(row, 1)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
        QVERIFY(box(row));
        QCOMPARE(box(row)->tag().toInt(), ports[row].mid(4).toInt());
    }
    if (qEnvironmentVariableIsSet("QV_ARTIFACT_DIR")) {
        QDir().mkpath(qEnvironmentVariable("QV_ARTIFACT_DIR"));
        window->grab().save(qEnvironmentVariable("QV_ARTIFACT_DIR") + "/meter-update-window.png");
    }
}

void TestMeterUpdateWindow::emptyLists()
{
    window->setUpdateTable({5, 7}, {});
    QCOMPARE(table()->rowCount(), 2);
    label("status_label")->setText("before");
    window->setUpdateTable({}, {SortString("Com5")});
    QCOMPARE(table()->rowCount(), 0);
    QCOMPARE(label("status_label")->text(), QString("before"));

    window->setUpdateTable({5, 7}, {});
    window->setUpdateTable({}, {});
    QCOMPARE(label("status_label")->text(), QString("No Available Ports!"));
    QCOMPARE(table()->rowCount(), 2);
    QVERIFY(!table()->item(0, 1));
    QVERIFY(!table()->cellWidget(0, 0));
}

void TestMeterUpdateWindow::tickingKeepsEachPortOnce()
{
    window->setUpdateTable({3, 5, 7}, {});
    box(1)->setChecked(true);
    box(0)->setChecked(true);
    box(1)->setChecked(false);
    box(1)->setChecked(true);
    QCOMPARE(window->toDoList(), QVector<int>({3, 5}));
}

void TestMeterUpdateWindow::selectAllAlternates()
{
    window->setUpdateTable({3, 5, 7}, {});
    box(1)->setChecked(true);
    QTest::mouseClick(button("select_all_button"), Qt::LeftButton);
    QCOMPARE(window->toDoList(), QVector<int>({5, 3, 7}));
    QCOMPARE(button("select_all_button")->text(), QString("Unselect All"));
    QTest::mouseClick(button("select_all_button"), Qt::LeftButton);
    QVERIFY(window->toDoList().isEmpty());
    QCOMPARE(button("select_all_button")->text(), QString("Select All"));
}

void TestMeterUpdateWindow::reopenForgetsTicksAndFile()
{
    window->setUpdateTable({3, 5}, {});
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    QVERIFY(!window->firmwarePath().isEmpty());
    QTest::mouseClick(button("select_all_button"), Qt::LeftButton);
    QCOMPARE(button("select_all_button")->text(), QString("Unselect All"));

    window->setUpdateTable({3, 5}, {});
    QVERIFY(window->toDoList().isEmpty());
    QVERIFY(window->firmwarePath().isEmpty());
    QVERIFY(!box(0)->isChecked());
    QCOMPARE(button("select_all_button")->text(), QString("Unselect All"));
    QTest::mouseClick(button("select_all_button"), Qt::LeftButton);
    QCOMPARE(window->toDoList(), QVector<int>({3, 5}));
}

void TestMeterUpdateWindow::connectRefusals()
{
    QSignalSpy connects(window.get(), &MeterUpdateWindow::meterUpdateConnectStart);
    window->setUpdateTable({3, 5}, {});
    box(0)->setChecked(true);
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    QCOMPARE(label("status_label")->text(),
             QString("<font color=\"#DC143C\">Please Select Firmware Update File!</color>"));

    chooseFile(work->filePath("VX01_Main_315.mfw"));
    box(0)->setChecked(false);
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    QCOMPARE(label("status_label")->text(), QString("<font color=\"#DC143C\">Please Select Available Meter!</color>"));
    QCOMPARE(connects.count(), 0);

    box(1)->setChecked(true);
    box(0)->setChecked(true);
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    QCOMPARE(connects.count(), 1);
    QCOMPARE(connects.at(0).at(0).value<QVector<int>>(), QVector<int>({5, 3}));
    QCOMPARE(connects.at(0).at(1).toString(), work->filePath("VX01_Main_315.mfw"));
    QCOMPARE(label("status_label")->text(), QString("Connecting...   0 / 2"));
}

void TestMeterUpdateWindow::fileDialog()
{
    window->setUpdateTable({3}, {});
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    QCOMPARE(window->firmwarePath(), work->filePath("VX01_Main_315.mfw"));
    QCOMPARE(label("file_label")->text(), QString("<font color=\"#8B4513\">VX01_Main_315.mfw</color>"));

    chooseFile(QString());
    QVERIFY(window->firmwarePath().isEmpty());
    QCOMPARE(label("file_label")->text(), QString("Please Select Firmware File!"));
    box(0)->setChecked(true);
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    QCOMPARE(label("status_label")->text(),
             QString("<font color=\"#DC143C\">Please Select Firmware Update File!</color>"));
}

void TestMeterUpdateWindow::connectPhaseOverQueuedSignals()
{
    WorkerSignals worker;
    connect(&worker, &WorkerSignals::sendBinInfo, window.get(), &MeterUpdateWindow::setBinInfo);
    connect(&worker, &WorkerSignals::sendDeviceInfo, window.get(), &MeterUpdateWindow::setDeviceInfo);
    connect(&worker, &WorkerSignals::meterUpdateConnectFinished, window.get(), &MeterUpdateWindow::showConnectResult);

    window->setUpdateTable({3, 5}, {});
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    box(0)->setChecked(true);
    box(1)->setChecked(true);
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);

    std::thread pool([&] {
        emit worker.sendBinInfo("VX01", "120");
        emit worker.sendDeviceInfo(5, "VX77", "100", "315");
        emit worker.meterUpdateConnectFinished(5, 0);
    });
    pool.join();
    QTRY_COMPARE(label("status_label")->text(), QString("Connecting...   1 / 2"));
    QVERIFY(!button("proceed_button")->isEnabled());
    QCOMPARE(cell(1, 3), QString("VX77"));
    QCOMPARE(cell(1, 4), QString("1.00"));
    QCOMPARE(cell(1, 5), QString("3.15"));
    QCOMPARE(cell(1, 6), QString("Matched!"));
    QCOMPARE(table()->item(1, 6)->foreground().color(), QColor(34, 139, 34));
    QCOMPARE(label("info_label")->text(),
             QString("Model is : <font color=\"#DC143C\">VX01</font>, Hardware Version is : <font "
                     "color=\"#DC143C\">1.20</font>, Software Version is : <font color=\"#DC143C\">3.15.mfw<font>"));

    std::thread second([&] { emit worker.meterUpdateConnectFinished(3, 1); });
    second.join();
    QTRY_COMPARE(label("status_label")->text(), QString("Connect Finished!"));
    QVERIFY(button("proceed_button")->isEnabled());
    QCOMPARE(cell(0, 6), QString("Connect Failed!"));
    QCOMPARE(table()->item(0, 6)->foreground().color(), QColor(220, 20, 60));
}

void TestMeterUpdateWindow::matchVerdict_data()
{
    QTest::addColumn<QString>("fileModel");
    QTest::addColumn<QString>("deviceModel");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("same family") << "VX01"
                                 << "VX99"
                                 << "Matched!";
    QTest::newRow("other family") << "VX01"
                                  << "QM01"
                                  << "Not Matched!";
    QTest::newRow("boot loader FP") << "VX01"
                                    << "FP00"
                                    << "Matched!";
    QTest::newRow("case differs") << "VX01"
                                  << "vx01"
                                  << "Not Matched!";
    // Words of the label's markup are no model.
    QTest::newRow("label words") << "VX01"
                                 << "Mo00"
                                 << "Not Matched!";
    QTest::newRow("markup") << "VX01"
                            << "fo00"
                            << "Not Matched!";
    QTest::newRow("empty device model") << "VX01"
                                        << ""
                                        << "Not Matched!";
    QTest::newRow("one character") << "VX01"
                                   << "V"
                                   << "Not Matched!";
    QTest::newRow("no file identification") << ""
                                            << "VX01"
                                            << "Not Matched!";
}

void TestMeterUpdateWindow::matchVerdict()
{
    QFETCH(QString, fileModel);
    QFETCH(QString, deviceModel);
    QFETCH(QString, verdict);
    window->setUpdateTable({4}, {});
    if (!fileModel.isEmpty())
        window->setBinInfo(fileModel, "100");
    window->setDeviceInfo(4, deviceModel, "", "");
    QCOMPARE(cell(0, 6), verdict);
    QCOMPARE(cell(0, 3), deviceModel);
}

void TestMeterUpdateWindow::versionTexts()
{
    QCOMPARE(MeterUpdateWindow::formatVersion("100"), QString("1.00"));
    QCOMPARE(MeterUpdateWindow::formatVersion("315"), QString("3.15"));
    QCOMPARE(MeterUpdateWindow::formatVersion("31"), QString("3.31"));
    QCOMPARE(MeterUpdateWindow::formatVersion(""), QString());
    QCOMPARE(MeterUpdateWindow::softwareVersionOfFile("AHB_V3_615_Release.mfw"), QString("6.15"));
    QCOMPARE(MeterUpdateWindow::softwareVersionOfFile("firmware.mfw"), QString());
    QCOMPARE(MeterUpdateWindow::softwareVersionOfFile("A_B.mfw"), QString());
    QCOMPARE(MeterUpdateWindow::softwareVersionOfFile("A_B__C.mfw"), QString());

    // A "_" in a folder name does not shift the fields: the name alone counts.
    window->setUpdateTable({4}, {});
    chooseFile(work->filePath("my_fw_folder/AHB_V3_615_Release.mfw"));
    window->setBinInfo("VX01", "");
    QVERIFY(label("info_label")->text().contains("Software Version is : <font color=\"#DC143C\">6.15<font>"));
    QVERIFY(label("info_label")->text().contains("Hardware Version is : <font color=\"#DC143C\"></font>"));
}

void TestMeterUpdateWindow::progressTexts_data()
{
    QTest::addColumn<float>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("erasing") << 0.0f << "Clearing...";
    QTest::newRow("six digits") << 12.3456f << "12.3456%";
    QTest::newRow("rounded") << 12.3456789f << "12.3457%";
    QTest::newRow("almost") << 99.99f << "99.99%";
    QTest::newRow("done") << 100.0f << "100%";
}

void TestMeterUpdateWindow::progressTexts()
{
    QFETCH(float, status);
    QFETCH(QString, text);
    window->setUpdateTable({4, 6}, {});
    window->showUpdateStatus(6, status);
    QCOMPARE(cell(1, 6), text);
    QCOMPARE(cell(0, 6), QString());
}

void TestMeterUpdateWindow::writePhase()
{
    QSignalSpy writes(window.get(), &MeterUpdateWindow::meterUpdateWriteStart);
    window->setUpdateTable({3, 5}, {});
    box(0)->setChecked(true);
    box(1)->setChecked(true);
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton); // disabled: nothing happens
    QCOMPARE(writes.count(), 0);
    button("proceed_button")->setEnabled(true);
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    QCOMPARE(writes.count(), 1);
    QCOMPARE(writes.at(0).at(0).value<QVector<int>>(), QVector<int>({3, 5}));
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   0 / 2"));
    window->showWriteResult(5, 1);
    QCOMPARE(cell(1, 6), QString("Write Failed!"));
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   1 / 2"));
    window->showWriteResult(3, 0);
    QCOMPARE(cell(0, 6), QString("Write Success!"));
    QCOMPARE(table()->item(0, 6)->foreground().color(), QColor(34, 139, 34));
    QCOMPARE(label("status_label")->text(), QString("Write Firmware Finished!"));
}

void TestMeterUpdateWindow::resultsForUnknownPort()
{
    window->setUpdateTable({3, 5}, {});
    box(0)->setChecked(true);
    box(1)->setChecked(true);
    window->showConnectResult(8, 1);
    window->setDeviceInfo(8, "VX01", "100", "100");
    window->showUpdateStatus(8, 50.0f);
    for (int row = 0; row < 2; ++row)
        QCOMPARE(cell(row, 6), QString());
    QCOMPARE(label("status_label")->text(), QString("Connecting...   1 / 2"));
}

QTEST_MAIN(TestMeterUpdateWindow)
#include "tst_meterupdatewindow.moc"
