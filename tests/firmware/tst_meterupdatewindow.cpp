#include "comm/RequestWorker.h"
#include "firmware/FirmwareUpdateTasks.h"
#include "firmware/UpdateWindowWiring.h"
#include "config/AppSetting.h"
#include "firmware/BootTiming.h"
#include "firmware/BootConnectResult.h"
#include "firmware/MeterUpdateWindow.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "support/FakeBootLoader.h"
#include "support/FirmwareTestKit.h"
#include "support/PtyPair.h"
#include "support/TestWorkFolder.h"
#include "support/WidgetFitCheck.h"
#include "widgets/FreshInputGate.h"
#include "widgets/SelectCheckBox.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace {

// How the user answers the question before a write.
enum class Answer { ReturnKey, EscapeKey, NoButton, YesButton };

// Acts on the next modal message box, once it is open and on screen (a question before a
// write takes keys only from then on); the watch ends with context.
void whenMessageBoxShows(QObject *context, const std::function<void(QMessageBox *)> &act)
{
    auto *poll = new QTimer(context);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        const auto *gate = box ? box->findChild<FreshInputGate *>() : nullptr;
        if (box && (!gate || gate->isOpen())) {
            poll->stop();
            poll->deleteLater();
            act(box);
        }
    });
    poll->start();
}

// Answers the box as the user does: keys go to the widget that has the focus.
void answer(QMessageBox *box, Answer how)
{
    QWidget *target = box->focusWidget() ? box->focusWidget() : box;
    switch (how) {
    case Answer::ReturnKey:
        QTest::keyClick(target, Qt::Key_Return);
        break;
    case Answer::EscapeKey:
        QTest::keyClick(target, Qt::Key_Escape);
        break;
    case Answer::NoButton:
        box->button(QMessageBox::No)->click();
        break;
    case Answer::YesButton:
        box->button(QMessageBox::Yes)->click();
        break;
    }
}

void saveArtifact(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QStringLiteral(QV_ARTIFACT_DIR));
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name);
}

// Stands in for the update tasks: the same signals, emitted from a thread of
// its own so that they arrive queued as the pool threads' do.
class WorkerSignals : public QObject
{
    Q_OBJECT
signals:
    void sendBinInfo(int phase, QString model, QString hardVer);
    void sendDeviceInfo(int phase, int comNum, QString model, QString hardVer, QString softVer);
    void meterUpdateConnectFinished(int phase, int comNum, int ret);
    void sendUpdateStatus(int phase, int comNum, float status);
    void meterWriteFinished(int phase, int comNum, int ret);
};

// The fake boot loader behind COM7 of the working folder, and a request worker to reach
// it, with quick boot timing while they stand.
struct BootLoaderOnCom7
{
    struct QuickTiming
    {
        QuickTiming() { setBootTiming(quickBootTiming()); }
        ~QuickTiming() { setBootTiming(BootTiming()); }
    };

    explicit BootLoaderOnCom7(const QString &portsFolder,
                              const FakeBootLoader::Behaviour &behaviour = FakeBootLoader::Behaviour())
        : pty(portsFolder, 7), behaviour(behaviour)
    {}
    bool start()
    {
        if (!pty.start())
            return false;
        bootLoader.reset(new FakeBootLoader(pty.meterDevice(), behaviour));
        return bootLoader->start();
    }

    QuickTiming timing; // first made, last undone
    PtyPair pty;
    FakeBootLoader::Behaviour behaviour;
    std::unique_ptr<FakeBootLoader> bootLoader;
    RequestWorker worker;
    FirmwareUpdateTasks tasks;
};

// Ports that lead nowhere ahead of the boot loaders in the table: ticked before them,
// each holds the next port's connect back by one stagger.
const QVector<int> portsOfTheSequences{2, 3, 4, 5, 7, 8};
constexpr int rowOfCom7 = 4;
constexpr int rowOfCom8 = 5;

// Two meters' boot loaders, COM7 a VX01 and COM8 a QP01, and a request worker to reach
// them, with quick boot timing but the program's own stagger of a second between the
// connects of one request.
struct BootLoadersOnCom7And8
{
    struct Timing
    {
        Timing()
        {
            BootTiming t = quickBootTiming();
            t.connectStaggerMs = BootTiming().connectStaggerMs;
            setBootTiming(t);
        }
        ~Timing() { setBootTiming(BootTiming()); }
    };

    explicit BootLoadersOnCom7And8(const QString &portsFolder) : pty7(portsFolder, 7), pty8(portsFolder, 8) {}
    bool start()
    {
        if (!pty7.start() || !pty8.start())
            return false;
        FakeBootLoader::Behaviour vx01;
        vx01.model = "VX01";
        FakeBootLoader::Behaviour qp01;
        qp01.model = "QP01";
        com7.reset(new FakeBootLoader(pty7.meterDevice(), vx01));
        com8.reset(new FakeBootLoader(pty8.meterDevice(), qp01));
        return com7->start() && com8->start();
    }
    bool idle() const { return tasks.updatesInProgress().isEmpty(); }

    Timing timing; // first made, last undone
    PtyPair pty7;
    PtyPair pty8;
    std::unique_ptr<FakeBootLoader> com7;
    std::unique_ptr<FakeBootLoader> com8;
    RequestWorker worker;
    FirmwareUpdateTasks tasks;
};

// The bytes of every data page a boot loader received, in order.
QByteArray pagesReceived(const FakeBootLoader &bootLoader)
{
    QByteArray bytes;
    for (const FakeBootLoader::Page &page : bootLoader.pages())
        bytes += page.data;
    return bytes;
}

// What the user does while a Connect of COM2 to COM5 and COM7 with the VX01 file runs.
enum class During {
    OtherPortOtherFile, // unticks COM7, ticks COM8, picks the QP01 file, Connect, ticks COM7 again
    OtherFileKeptPort,  // ticks COM8, picks the QP01 file, Connect
    OtherFile,          // picks the QP01 file
};

// What the user does after the first connect, in the cases where nothing may be written.
enum class Then {
    Nothing,           // Proceed at once
    Reopen,            // the window is opened again and the file chosen again
    ReopenWithoutFile, // the window is opened again, no file chosen
    OtherFile,         // another file is chosen in the same opening
};

// Identify frames as sent: the file's identification is at bytes 9 to 15.
QByteArrayList identificationsSent(const FakeBootLoader &bootLoader)
{
    QByteArrayList sent;
    for (const QByteArray &frame : bootLoader.frames()) {
        if (frame.size() == 18 && quint8(frame[0]) == 0xFE && quint8(frame[2]) == 0x01)
            sent << frame.mid(9, 7);
    }
    return sent;
}

// What the user does while a write runs.
enum class Click {
    CancelledFileDialog, // "Select Firmware File", the dialog cancelled
    OtherFile,           // "Select Firmware File", another file chosen
    Connect,             // "Connect"
    SlotsCalled,         // selectFile(), another file to choose, and the Connect handler called
    Reopen,              // the window opened again, as the main window opens it
};

// A Status text that a write shows while it runs.
bool isProgressText(const QString &text)
{
    return text == QLatin1String("Clearing...") || text.endsWith(QLatin1Char('%'));
}

} // namespace

Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Click)
Q_DECLARE_METATYPE(Then)
Q_DECLARE_METATYPE(During)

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
    void mismatchQuestion_data();
    void mismatchQuestion();
    void otherModelsFileOverBootLoader();
    void matchedFileOverBootLoader();
    void nothingWrittenPastIdentification_data();
    void nothingWrittenPastIdentification();
    void fileWithNothingToWriteRefused_data();
    void fileWithNothingToWriteRefused();
    void resultsForUnknownPort();
    void refusedConnectSaysWhy();
    void noteNamesPortsWaitedForAndWhyOneFailed();
    void connectPhaseHoldsItsControls_data();
    void connectPhaseHoldsItsControls();
    void reopenDuringConnect();
    void secondConnectOfBusyPort();
    void clicksDuringWrite_data();
    void clicksDuringWrite();
    void doubleClickOnProceed_data();
    void doubleClickOnProceed();
    void deviceReportsOfEarlierPhase();
    void writeResultOfEarlierProceed();
    void proceedOnlyForConnectedUnwrittenPorts();
    void newOpeningShowsItsOwnState_data();
    void newOpeningShowsItsOwnState();
    void countersKeptByScanAndReopen();
    void disabledControlsReadable_data();
    void disabledControlsReadable();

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
    // Clicks "Select Firmware File" and picks the file in the dialog; false when no
    // dialog opened (the button is disabled).
    bool clickSelectFile(const QString &path);
    // Runs open, which opens the file dialog, and answers the dialog with the path
    // (an empty path cancels it); true when a file dialog was answered so.
    bool answerFileDialog(const QString &path, const std::function<void()> &open);
    // Clicks a row's check box as the user does.
    void clickTick(int row);
    // Whether the user can change what a Connect connects: Connect, Select file,
    // Select All and every row's tick.
    QString usableControls() const;
    // A firmware file of twelve pages for the model, written to the working folder; its path.
    QString firmwareFileFor(const QByteArray &model);
    // A firmware file of the name holding the image, written to the working folder; its path.
    QString firmwareFile(const QString &name, const QByteArray &image);
    // A firmware file of six pages from 0x3000 for the model, so that a blank model still
    // leaves pages to write; its path.
    QString highFirmwareFileFor(const QByteArray &model);
    // Clicks Proceed, answering No to the question if one comes; the question's text.
    QString proceedAnsweringNo();
    // Clicks Connect and waits for the phase to end with the status text.
    void connectAndWait(const QString &status = QStringLiteral("Connect Finished!"));
    // The window wired to the worker and the update tasks as the main window wires them.
    void wireTo(RequestWorker *worker, FirmwareUpdateTasks *tasks);
    // Connects port 7, whose boot loader is the given fake, with the file.
    void connectPort7(const QString &firmware);
    // Ticks COM2 to COM5 and COM7 of the sequences' table, picks the file and presses
    // Connect, as the user does.
    void startHeldBackConnect(const QString &firmware);
    // Records each text the Status cell of each row shows from now on.
    void recordStatusTexts(QMap<int, QStringList> &texts);
    // Starts the boot loader behind COM7, wires the window to its worker and connects port 7
    // with the file (one that was written).
    void connectThrough(BootLoaderOnCom7 &link, const QString &firmware);
    // Presses Connect for the ticked ports and reports each one's connect: 0 connected
    // with a matching meter, anything else failed.
    void connectReporting(const QMap<int, int> &results);
    // Calls the Proceed handler as a click on an enabled button would.
    void callProceed();

    FirmwareSecrets secrets;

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
    secrets = FirmwareSecrets::random();
    QVERIFY(secrets.writeIni(work->filePath("User/firmware.ini")));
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
    QVERIFY2(answerFileDialog(path, [this] { window->selectFile(); }), "no file dialog was answered");
}

bool TestMeterUpdateWindow::clickSelectFile(const QString &path)
{
    return answerFileDialog(path, [this] { QTest::mouseClick(button("select_button"), Qt::LeftButton); });
}

bool TestMeterUpdateWindow::answerFileDialog(const QString &path, const std::function<void()> &open)
{
    // The dialog runs its own modal loop inside open(): it is answered from there, as
    // soon as it is the active modal widget, however long it takes to come up.
    bool answered = false;
    QString failure;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll.stop();
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            // Never leave a modal loop running: close whatever is open.
            if (auto *other = qobject_cast<QDialog *>(modal))
                other->reject();
            failure = QStringLiteral("a window other than the file dialog opened");
            return;
        }
        if (dialog->windowTitle() != QLatin1String("Open Configuration File"))
            failure = QStringLiteral("the file dialog is titled \"%1\"").arg(dialog->windowTitle());
        if (path.isEmpty()) {
            dialog->reject();
            answered = failure.isEmpty();
            return;
        }
        // Type the path as a user would; the dialog checks that the file exists.
        auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
        if (!edit) {
            dialog->reject();
            failure = QStringLiteral("the file dialog has no file name field");
            return;
        }
        edit->setText(path);
        static_cast<QDialog *>(dialog)->accept();
        if (QApplication::activeModalWidget() == dialog) {
            dialog->reject();
            failure = QStringLiteral("the file dialog refused the file");
            return;
        }
        answered = failure.isEmpty();
    });
    poll.start();
    open();
    poll.stop();
    if (!failure.isEmpty())
        qWarning("%s", qPrintable(failure));
    return answered;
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
    QCOMPARE(label("status_label")->text(), QString());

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

    // The label says what a click does with the ticks as they are, however they came.
    for (int row = 0; row < 3; ++row)
        clickTick(row);
    QCOMPARE(button("select_all_button")->text(), QString("Unselect All"));
    clickTick(1);
    QCOMPARE(button("select_all_button")->text(), QString("Select All"));
    QTest::mouseClick(button("select_all_button"), Qt::LeftButton);
    QCOMPARE(window->toDoList(), QVector<int>({3, 7, 5}));
    QCOMPARE(button("select_all_button")->text(), QString("Unselect All"));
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
    QCOMPARE(button("select_all_button")->text(), QString("Select All"));
    QTest::mouseClick(button("select_all_button"), Qt::LeftButton);
    QCOMPARE(window->toDoList(), QVector<int>({3, 5}));
    QCOMPARE(button("select_all_button")->text(), QString("Unselect All"));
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
    QCOMPARE(connects.at(0).at(2).toInt(), window->phase());
    QVERIFY(window->phase() != 0);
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
    const int phase = window->phase();

    std::thread pool([&] {
        // Reports of another Connect come first: they are dropped.
        emit worker.sendBinInfo(phase - 1, "QP01", "999");
        emit worker.sendDeviceInfo(phase - 1, 5, "QP01", "999", "999");
        emit worker.meterUpdateConnectFinished(phase - 1, 5, 1);
        emit worker.meterUpdateConnectFinished(phase - 1, 3, 0);
        emit worker.sendBinInfo(phase, "VX01", "120");
        emit worker.sendDeviceInfo(phase, 5, "VX77", "100", "315");
        emit worker.meterUpdateConnectFinished(phase, 5, 0);
        // A port reports once: a second result is not counted.
        emit worker.meterUpdateConnectFinished(phase, 5, 1);
    });
    pool.join();
    QTRY_COMPARE(label("status_label")->text(), QString("Connecting...   1 / 2"));
    QCoreApplication::processEvents();
    QCOMPARE(label("status_label")->text(), QString("Connecting...   1 / 2"));
    QVERIFY(!button("proceed_button")->isEnabled());
    QCOMPARE(cell(1, 3), QString("VX77"));
    QCOMPARE(cell(1, 4), QString("1.00"));
    QCOMPARE(cell(1, 5), QString("3.15"));
    QCOMPARE(cell(1, 6), QString("Matched!"));
    QCOMPARE(table()->item(1, 6)->foreground().color(), QColor(34, 139, 34));
    QCOMPARE(label("info_label")->text(),
             QString("Model is : <font color=\"#DC143C\">VX01</font>, Hardware Version is : <font "
                     "color=\"#DC143C\">1.20</font>, Software Version is : <font color=\"#DC143C\">3.15.mfw<font>"));

    std::thread second([&] { emit worker.meterUpdateConnectFinished(phase, 3, 1); });
    second.join();
    QTRY_COMPARE(label("status_label")->text(), QString("Connect Finished!"));
    QVERIFY(button("proceed_button")->isEnabled());
    QCOMPARE(cell(0, 6), QString("Connect Failed!"));
    QCOMPARE(table()->item(0, 6)->foreground().color(), QColor(220, 20, 60));

    // A second Connect: Proceed and what would change the Connect are held until it ends.
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    QCOMPARE(label("status_label")->text(), QString("Connecting...   0 / 2"));
    QVERIFY(!button("proceed_button")->isEnabled());
    QCOMPARE(usableControls(), QString());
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
    // Blank blocks read as NUL or 0xFF characters: they name no model, so match nothing.
    const QString nul(4, QChar(0));
    const QString ff(4, QChar(0xFF));
    QTest::newRow("NUL models") << nul << nul << "Not Matched!";
    QTest::newRow("0xFF models") << ff << ff << "Not Matched!";
    QTest::newRow("NUL file, FP boot loader") << nul << "FP00"
                                              << "Not Matched!";
    QTest::newRow("spaces") << "    "
                            << "    "
                            << "Not Matched!";
    // The first two characters of the model's printable text are its prefix.
    QTest::newRow("NUL bytes before other models")
        << QString::fromLatin1("\0\0B2", 4) << QString::fromLatin1("\0\0A1", 4) << "Not Matched!";
    QTest::newRow("NUL bytes before the file's family") << "VX01" << QString::fromLatin1("\0\0VX", 4) << "Matched!";
}

void TestMeterUpdateWindow::matchVerdict()
{
    QFETCH(QString, fileModel);
    QFETCH(QString, deviceModel);
    QFETCH(QString, verdict);
    window->setUpdateTable({4}, {});
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    box(0)->setChecked(true);
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    if (!fileModel.isEmpty())
        window->setBinInfo(window->phase(), fileModel, "100");
    window->setDeviceInfo(window->phase(), 4, deviceModel, "", "");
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
    box(0)->setChecked(true);
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    window->setBinInfo(window->phase(), "VX01", "");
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
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    box(1)->setChecked(true);
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    const int phase = window->phase();
    window->setBinInfo(phase, "VX01", "100");
    window->setDeviceInfo(phase, 6, "VX01", "100", "315");
    window->showConnectResult(phase, 6, 0);
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   0 / 1"));
    window->showUpdateStatus(phase, 6, status);
    QCOMPARE(cell(1, 6), text);
    QCOMPARE(cell(0, 6), QString());
    // Progress of another Connect's write, or of a port not written, is not shown.
    window->showUpdateStatus(phase + 1, 6, 42.0f);
    window->showUpdateStatus(phase, 4, 42.0f);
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
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    const int phase = window->phase();
    window->setBinInfo(phase, "VX01", "100");
    for (const int comNum : {3, 5}) {
        window->setDeviceInfo(phase, comNum, "VX01", "100", "315");
        window->showConnectResult(phase, comNum, 0);
    }
    QVERIFY(button("proceed_button")->isEnabled());
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    QCOMPARE(writes.count(), 1);
    QCOMPARE(writes.at(0).at(0).value<QVector<int>>(), QVector<int>({3, 5}));
    QCOMPARE(writes.at(0).at(1).toInt(), phase);
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   0 / 2"));
    window->showWriteResult(phase, 5, 1);
    QCOMPARE(cell(1, 6), QString("Write Failed!"));
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   1 / 2"));
    // Another Connect's result, or a second one for the port, is not counted.
    window->showWriteResult(phase + 1, 3, 1);
    window->showWriteResult(phase, 5, 0);
    QCOMPARE(cell(0, 6), QString("Matched!"));
    QCOMPARE(cell(1, 6), QString("Write Failed!"));
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   1 / 2"));
    window->showWriteResult(phase, 3, 0);
    QCOMPARE(cell(0, 6), QString("Write Success!"));
    QCOMPARE(table()->item(0, 6)->foreground().color(), QColor(34, 139, 34));
    QCOMPARE(label("status_label")->text(), QString("Write Firmware Finished!"));
}

// Ports whose meter is another model's: Proceed asks first, naming each such port;
// only Yes sends the write, and No leaves the window as it was.
void TestMeterUpdateWindow::mismatchQuestion_data()
{
    QTest::addColumn<Answer>("how");
    QTest::addColumn<bool>("writes");
    QTest::newRow("Return") << Answer::ReturnKey << false;
    QTest::newRow("Escape") << Answer::EscapeKey << false;
    QTest::newRow("No") << Answer::NoButton << false;
    QTest::newRow("Yes") << Answer::YesButton << true;
}

void TestMeterUpdateWindow::mismatchQuestion()
{
    QFETCH(Answer, how);
    QFETCH(bool, writes);
    QSignalSpy written(window.get(), &MeterUpdateWindow::meterUpdateWriteStart);
    window->setUpdateTable({3, 5, 7}, {});
    box(2)->setChecked(true);
    box(0)->setChecked(true);
    box(1)->setChecked(true);
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    const int phase = window->phase();
    window->setBinInfo(phase, "QP01", "100");
    window->setDeviceInfo(phase, 7, "VX01", "100", "315");
    window->setDeviceInfo(phase, 3, "QP02", "100", "315");
    window->setDeviceInfo(phase, 5, QString(4, QChar(0)), "", "");
    QCOMPARE(cell(2, 6), QString("Not Matched!"));
    QCOMPARE(cell(1, 6), QString("Not Matched!"));
    window->showConnectResult(phase, 7, 0);
    window->showConnectResult(phase, 3, 0);
    window->showConnectResult(phase, 5, 0);
    QCOMPARE(label("status_label")->text(), QString("Connect Finished!"));

    QString title;
    QString text;
    QStringList unfit;
    bool noIsDefault = false;
    bool noIsEscape = false;
    whenMessageBoxShows(window.get(), [&](QMessageBox *question) {
        title = question->windowTitle();
        text = question->text();
        unfit = checkWidgetsFit(question);
        noIsDefault = question->defaultButton() == question->button(QMessageBox::No);
        noIsEscape = question->escapeButton() == question->button(QMessageBox::No);
        saveArtifact(question, "meter-update-mismatch-question.png");
        answer(question, how);
    });
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    QCOMPARE(title, QString("Warning"));
    QCOMPARE(text,
             QString("The firmware file is not made for the meters on these ports:\n"
                     "COM7: the meter is a VX01, the file is for QP01\n"
                     "COM5: the meter reports no model, the file is for QP01\n\n"
                     "Writing it may leave these meters without working firmware.\n\n"
                     "Do you want to write it anyway?"));
    QVERIFY(noIsDefault);
    QVERIFY(noIsEscape);
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join('\n')));
    if (!writes) {
        QCOMPARE(written.count(), 0);
        QCOMPARE(label("status_label")->text(), QString("Connect Finished!"));
        QCOMPARE(cell(2, 6), QString("Not Matched!"));
        QCOMPARE(cell(0, 6), QString("Matched!"));
        return;
    }
    QCOMPARE(written.count(), 1);
    QCOMPARE(written.at(0).at(0).value<QVector<int>>(), QVector<int>({7, 3, 5}));
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   0 / 3"));
}

QString TestMeterUpdateWindow::firmwareFileFor(const QByteArray &model)
{
    return firmwareFile(QString::fromLatin1(model) + "_Main_315_R1.mfw", makeImage(240 * 12, model, "315"));
}

QString TestMeterUpdateWindow::firmwareFile(const QString &name, const QByteArray &image)
{
    const QString path = work->filePath(name);
    return writeBytes(path, makeFirmwareFile(image, name, secrets.masterKey)) ? path : QString();
}

QString TestMeterUpdateWindow::highFirmwareFileFor(const QByteArray &model)
{
    const QString name = QString::fromLatin1(model.toHex()) + "_Main_615.mfw";
    return firmwareFile(name, makeImage(0x3000 + 240 * 6, model, "615"));
}

QString TestMeterUpdateWindow::proceedAnsweringNo()
{
    QString text;
    QObject watch;
    whenMessageBoxShows(&watch, [&](QMessageBox *box) {
        text = box->text();
        answer(box, Answer::NoButton);
    });
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    return text;
}

void TestMeterUpdateWindow::connectAndWait(const QString &status)
{
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(label("status_label")->text(), status, 20000);
}

void TestMeterUpdateWindow::wireTo(RequestWorker *worker, FirmwareUpdateTasks *tasks)
{
    MeterUpdateWindow *w = window.get();
    connect(w, &MeterUpdateWindow::meterUpdateConnectStart, tasks,
            [worker, tasks](QVector<int> ports, QString filePath, int phase) {
                worker->handSerialPortsToBootLoader();
                tasks->startConnects(ports, filePath, phase);
            });
    connectUpdateWindowToTasks(w, tasks);
}

void TestMeterUpdateWindow::connectPort7(const QString &firmware)
{
    window->setUpdateTable({7}, {});
    chooseFile(firmware);
    box(0)->setChecked(true);
    connectAndWait();
}

void TestMeterUpdateWindow::connectThrough(BootLoaderOnCom7 &link, const QString &firmware)
{
    QVERIFY(!firmware.isEmpty());
    QVERIFY2(link.start(), qPrintable(link.pty.errorText()));
    wireTo(&link.worker, &link.tasks);
    connectPort7(firmware);
}

// The file of model QP01 for a meter whose boot loader reports VX01: No, however it is
// given, sends the boot loader nothing, and Yes writes the whole image.
void TestMeterUpdateWindow::otherModelsFileOverBootLoader()
{
    const QString firmware = firmwareFileFor("QP01");
    BootLoaderOnCom7 link(work->portsFolder());
    connectThrough(link, firmware);
    if (QTest::currentTestFailed())
        return;
    FakeBootLoader &bootLoader = *link.bootLoader;
    QCOMPARE(cell(0, 3), QString("VX01"));
    QCOMPARE(cell(0, 6), QString("Not Matched!"));
    const int framesAtConnect = bootLoader.frames().size();
    QSignalSpy writeRequests(window.get(), &MeterUpdateWindow::meterUpdateWriteStart);

    for (const Answer no : {Answer::ReturnKey, Answer::EscapeKey, Answer::NoButton}) {
        QString text;
        whenMessageBoxShows(window.get(), [&](QMessageBox *question) {
            text = question->text();
            answer(question, no);
        });
        QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
        QCOMPARE(text,
                 QString("The firmware file is not made for the meter on this port:\n"
                         "COM7: the meter is a VX01, the file is for QP01\n\n"
                         "Writing it may leave the meter without working firmware.\n\n"
                         "Do you want to write it anyway?"));
    }
    // The write request is a direct call: without it no frame can follow.
    QCOMPARE(writeRequests.count(), 0);
    QCOMPARE(bootLoader.count(0x02), 0);
    QVERIFY(bootLoader.pages().isEmpty());
    QCOMPARE(bootLoader.frames().size(), framesAtConnect);
    QCOMPARE(cell(0, 6), QString("Not Matched!"));
    QCOMPARE(label("status_label")->text(), QString("Connect Finished!"));

    whenMessageBoxShows(window.get(), [](QMessageBox *question) { answer(question, Answer::YesButton); });
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   0 / 1"));
    QTRY_COMPARE_WITH_TIMEOUT(cell(0, 6), QString("Write Success!"), 20000);
    QCOMPARE(label("status_label")->text(), QString("Write Firmware Finished!"));
    QCOMPARE(bootLoader.count(0x02), 1);
    QCOMPARE(bootLoader.pages().size(), 12);
    QCOMPARE(bootLoader.lengthFrameTotal(), qint64(240 * 12));
    QCOMPARE(bootLoader.count(0xF3), 1);
}

// A file of the meter's own model: Proceed writes at once, without a question: the
// erase, every page of the image in order, its length, the finish and the closing 0xF2.
void TestMeterUpdateWindow::matchedFileOverBootLoader()
{
    const QByteArray image = makeImage(240 * 12, "VX01", "315");
    const QString firmware = firmwareFile("VX01_Main_315_R1.mfw", image);
    BootLoaderOnCom7 link(work->portsFolder());
    connectThrough(link, firmware);
    if (QTest::currentTestFailed())
        return;
    FakeBootLoader &bootLoader = *link.bootLoader;
    QCOMPARE(cell(0, 6), QString("Matched!"));
    QCOMPARE(identificationsSent(bootLoader).last(), QByteArray("VX01315"));
    const int framesAtConnect = bootLoader.frames().size();

    // A question would hold the click: it is answered No, and the write never starts.
    bool asked = false;
    QObject watch;
    whenMessageBoxShows(&watch, [&](QMessageBox *question) {
        asked = true;
        answer(question, Answer::NoButton);
    });
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    QVERIFY(!asked);
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   0 / 1"));
    QTRY_COMPARE_WITH_TIMEOUT(cell(0, 6), QString("Write Success!"), 20000);
    QCOMPARE(table()->item(0, 6)->foreground().color(), QColor(34, 139, 34));
    QCOMPARE(label("status_label")->text(), QString("Write Firmware Finished!"));

    QByteArray commands;
    for (const QByteArray &frame : bootLoader.frames().mid(framesAtConnect))
        commands += frame.at(2);
    // Erase, twelve data frames of 240 (0xF0) bytes, length, finish, 0xF2.
    QCOMPARE(commands.toHex(), ("02" + QByteArray("f0").repeated(12) + "f1f3f2"));
    const QVector<FakeBootLoader::Page> pages = bootLoader.pages();
    QCOMPARE(pages.size(), 12);
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(pages.at(i).address, quint32(240 * i));
        QCOMPARE(pages.at(i).data, image.mid(240 * i, 240));
    }
    QCOMPARE(bootLoader.lengthFrameTotal(), qint64(240 * 12));
    QCOMPARE(bootLoader.badCrcFrames(), 0);
    QVERIFY(!asked);

    // The write ended the boot-loader session: writing again takes a new Connect.
    const int framesAfterWrite = bootLoader.frames().size();
    QVERIFY(!button("proceed_button")->isEnabled());
    callProceed();
    QCOMPARE(label("status_label")->text(),
             QString("<font color=\"#DC143C\">No Connected Port Ticked: Press Connect!</color>"));
    QCOMPARE(bootLoader.frames().size(), framesAfterWrite);
    QCOMPARE(cell(0, 6), QString("Write Success!"));
}

// What Proceed writes belongs to this opening and the file it shows. After the first
// connect's verdict (and No to the question where one comes), the user reopens the
// window or picks another file, or both models are blank: the boot loader then gets
// nothing past its identification, and a new Connect loads the file now shown.
void TestMeterUpdateWindow::nothingWrittenPastIdentification_data()
{
    QTest::addColumn<QByteArray>("fileModel");
    QTest::addColumn<QByteArray>("meterModel");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("question"); // its port line; empty: Proceed is not pressed
    QTest::addColumn<Then>("then");
    QTest::addColumn<QByteArray>("otherModel");
    QTest::addColumn<QString>("otherVerdict");

    const QString qp01OnVx01 = "COM7: the meter is a VX01, the file is for QP01";
    const QString blank = "COM7: the meter reports no model, the file names no model";
    QTest::newRow("reopen, file chosen again") << QByteArray("QP01") << QByteArray("VX01") << "Not Matched!"
                                               << qp01OnVx01 << Then::Reopen << QByteArray() << QString();
    QTest::newRow("reopen, no file chosen") << QByteArray("QP01") << QByteArray("VX01") << "Not Matched!" << qp01OnVx01
                                            << Then::ReopenWithoutFile << QByteArray() << QString();
    QTest::newRow("another file after a matched connect")
        << QByteArray("VX01") << QByteArray("VX01") << "Matched!" << QString() << Then::OtherFile << QByteArray("QP01")
        << "Not Matched!";
    QTest::newRow("another file after a mismatched connect")
        << QByteArray("QP01") << QByteArray("VX01") << "Not Matched!" << qp01OnVx01 << Then::OtherFile
        << QByteArray("VX01") << "Matched!";
    QTest::newRow("NUL models") << QByteArray(4, '\0') << QByteArray(4, '\0') << "Not Matched!" << blank
                                << Then::Nothing << QByteArray() << QString();
    QTest::newRow("0xFF models") << QByteArray(4, '\xFF') << QByteArray(4, '\xFF') << "Not Matched!" << blank
                                 << Then::Nothing << QByteArray() << QString();
    // Only the printable text names the model: "A1" is not "B2" for the NUL bytes before them.
    QTest::newRow("models after NUL bytes")
        << QByteArray("\0\0B2", 4) << QByteArray("\0\0A1", 4) << "Not Matched!"
        << "COM7: the meter is a A1, the file is for B2" << Then::Nothing << QByteArray() << QString();
}

void TestMeterUpdateWindow::nothingWrittenPastIdentification()
{
    QFETCH(QByteArray, fileModel);
    QFETCH(QByteArray, meterModel);
    QFETCH(QString, verdict);
    QFETCH(QString, question);
    QFETCH(Then, then);
    QFETCH(QByteArray, otherModel);
    QFETCH(QString, otherVerdict);

    const QString firmware = highFirmwareFileFor(fileModel);
    QVERIFY(!firmware.isEmpty());
    FakeBootLoader::Behaviour meter;
    meter.model = meterModel;
    BootLoaderOnCom7 link(work->portsFolder(), meter);
    QVERIFY2(link.start(), qPrintable(link.pty.errorText()));
    wireTo(&link.worker, &link.tasks);
    FakeBootLoader &bootLoader = *link.bootLoader;
    QSignalSpy writeRequests(window.get(), &MeterUpdateWindow::meterUpdateWriteStart);

    connectPort7(firmware);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(cell(0, 6), verdict);
    if (!question.isEmpty()) {
        QCOMPARE(proceedAnsweringNo(),
                 QString("The firmware file is not made for the meter on this port:\n" + question
                         + "\n\nWriting it may leave the meter without working firmware.\n\n"
                           "Do you want to write it anyway?"));
    }

    QString fileShown;
    switch (then) {
    case Then::Nothing:
        break;
    case Then::Reopen:
    case Then::ReopenWithoutFile:
        window->setUpdateTable({7}, {});
        if (then == Then::Reopen) {
            chooseFile(firmware);
            fileShown = label("file_label")->text();
        }
        box(0)->setChecked(true);
        break;
    case Then::OtherFile:
        chooseFile(highFirmwareFileFor(otherModel));
        fileShown = label("file_label")->text();
        break;
    }
    const bool proceedEnabled = button("proceed_button")->isEnabled();
    const QString askedAfter = then == Then::Nothing ? QString() : proceedAnsweringNo();
    QCOMPARE(writeRequests.count(), 0);
    QCOMPARE(bootLoader.count(0x02), 0);
    QVERIFY(bootLoader.pages().isEmpty());
    QCOMPARE(bootLoader.lengthFrameTotal(), qint64(-1));
    if (then != Then::Nothing) {
        QCOMPARE(askedAfter, QString());
        QVERIFY(!proceedEnabled);
        // Only what belongs to the file now shown is on screen.
        QCOMPARE(label("info_label")->text(), QString());
        QCOMPARE(label("file_label")->text(), fileShown);
        QCOMPARE(cell(0, 6), QString());
    }

    if (then == Then::OtherFile) {
        connectAndWait();
        QCOMPARE(identificationsSent(bootLoader).last(), otherModel + "615");
        QCOMPARE(cell(0, 6), otherVerdict);
        QVERIFY(button("proceed_button")->isEnabled());
    }
}

// A file whose image holds nothing to write fails its Connect before any frame goes
// out, with the reason in the status label: the meter is never erased for it.
void TestMeterUpdateWindow::fileWithNothingToWriteRefused_data()
{
    QTest::addColumn<QByteArray>("image");
    // Writing would start at 0x3000, where the image ends.
    QTest::newRow("ends where writing starts") << makeImage(0x3000, "CD34", "615");
    // The version read at 2084 starts writing at 0x3000, beyond the image's 9,600 bytes.
    QByteArray lowVersion = makeImage(9600, "CD34", "615");
    lowVersion.replace(2080, 7, "CD34615");
    QTest::newRow("ends before where writing starts") << lowVersion;
    // Version "31": writing starts at 0, but the identification's last byte is missing.
    QByteArray cut = makeImage(2086, "VX01", "315");
    cut.replace(2080, 6, "VX0131");
    QTest::newRow("identification past the end") << cut;
}

void TestMeterUpdateWindow::fileWithNothingToWriteRefused()
{
    QFETCH(QByteArray, image);
    const QString firmware = firmwareFile("CD34_Main_615.mfw", image);
    QVERIFY(!firmware.isEmpty());
    BootLoaderOnCom7 link(work->portsFolder());
    QVERIFY2(link.start(), qPrintable(link.pty.errorText()));
    wireTo(&link.worker, &link.tasks);
    QSignalSpy writeRequests(window.get(), &MeterUpdateWindow::meterUpdateWriteStart);
    window->setUpdateTable({7}, {});
    chooseFile(firmware);
    box(0)->setChecked(true);
    connectAndWait("<font color=\"#DC143C\">Firmware File Has Nothing to Write!</color>");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(cell(0, 6), QString("Connect Failed!"));
    QCOMPARE(table()->item(0, 6)->foreground().color(), QColor(220, 20, 60));
    // The reason is read whole in its label.
    const QStringList unfit = checkWidgetsFit(window.get()).filter("status_label");
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join('\n')));
    saveArtifact(window.get(), "meter-update-file-refused.png");

    // Proceed has no connected port to write: it is not offered, and says so if called.
    QVERIFY(!button("proceed_button")->isEnabled());
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    QCOMPARE(label("status_label")->text(),
             QString("<font color=\"#DC143C\">Firmware File Has Nothing to Write!</color>"));
    callProceed();
    QCOMPARE(label("status_label")->text(),
             QString("<font color=\"#DC143C\">No Connected Port Ticked: Press Connect!</color>"));
    QCOMPARE(writeRequests.count(), 0);
    QVERIFY(link.bootLoader->frames().isEmpty());
}

// Reports for a port that this Connect did not ask for change no cell and are not
// counted: the counter never passes the number of ports.
void TestMeterUpdateWindow::resultsForUnknownPort()
{
    window->setUpdateTable({3, 5}, {});
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    box(0)->setChecked(true);
    box(1)->setChecked(true);
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    const int phase = window->phase();
    window->showConnectResult(phase, 8, 1);
    window->setDeviceInfo(phase, 8, "VX01", "100", "100");
    window->showUpdateStatus(phase, 8, 50.0f);
    for (int row = 0; row < 2; ++row)
        QCOMPARE(cell(row, 6), QString());
    QCOMPARE(label("status_label")->text(), QString("Connecting...   0 / 2"));
    window->showConnectResult(phase, 3, 1);
    window->showConnectResult(phase, 5, 1);
    QCOMPARE(label("status_label")->text(), QString("Connect Finished!"));
}

// A Connect that cannot start ends at once with its headline and its whole reason, read
// whole below the table; the controls are the user's again.
void TestMeterUpdateWindow::refusedConnectSaysWhy()
{
    window->setUpdateTable({3, 5}, {});
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    box(0)->setChecked(true);
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    const int phase = window->phase();
    const QString reason = "Firmware file cannot be read: it does not decrypt under its name with these firmware "
                           "keys (a renamed copy, or a file made for other keys).";
    window->refuseConnect(phase + 1, "Firmware File Cannot Be Read!", reason);
    QCOMPARE(label("status_label")->text(), QString("Connecting...   0 / 1"));
    window->refuseConnect(phase, "Firmware File Cannot Be Read!", reason);
    QCOMPARE(label("status_label")->text(), QString("<font color=\"#DC143C\">Firmware File Cannot Be Read!</color>"));
    QCOMPARE(label("note_label")->text(), reason);
    QCOMPARE(usableControls(), QString("connect_button, select_button, select_all_button, Com 3, Com 5"));
    QCOMPARE(cell(0, 6), QString());
    const QStringList unfit = checkWidgetsFit(window.get()).filter(QRegularExpression("note_label|status_label"));
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join('\n')));
    saveArtifact(window.get(), "meter-update-connect-refused.png");
    // A report that still came for it is not counted.
    window->showConnectResult(phase, 3, 1);
    QCOMPARE(cell(0, 6), QString());
}

// While a Connect runs the note names the ports it still waits for, and a port whose line
// takes no data says so.
void TestMeterUpdateWindow::noteNamesPortsWaitedForAndWhyOneFailed()
{
    window->setUpdateTable({3, 5}, {});
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    box(1)->setChecked(true);
    box(0)->setChecked(true);
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    const int phase = window->phase();
    QCOMPARE(label("note_label")->text(), QString("Waiting for COM5, COM3"));
    window->showConnectResult(phase, 3, BootLineStalled);
    QCOMPARE(cell(0, 6), QString("Connect Failed!"));
    QCOMPARE(label("status_label")->text(), QString("Connecting...   1 / 2"));
    QCOMPARE(label("note_label")->text(), QString("Waiting for COM5\nCOM3: the line takes no data"));
    window->showConnectResult(phase, 5, BootConnectFailed);
    QCOMPARE(label("status_label")->text(), QString("Connect Finished!"));
    QCOMPARE(label("note_label")->text(), QString("COM3: the line takes no data"));
    const QStringList unfit = checkWidgetsFit(window.get()).filter(QRegularExpression("note_label|status_label"));
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join('\n')));
    // A new Connect starts with a note of its own.
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    QCOMPARE(label("note_label")->text(), QString("Waiting for COM5, COM3"));
}

void TestMeterUpdateWindow::clickTick(int row)
{
    SelectCheckBox *tick = box(row);
    QVERIFY(tick);
    QTest::mouseClick(tick, Qt::LeftButton, Qt::NoModifier, tick->rect().center());
}

QString TestMeterUpdateWindow::usableControls() const
{
    QStringList usable;
    for (const char *name : {"connect_button", "select_button", "select_all_button"}) {
        if (button(name)->isEnabled())
            usable << name;
    }
    for (int row = 0; row < table()->rowCount(); ++row) {
        if (box(row) && box(row)->isEnabledTo(window.get()))
            usable << cell(row, 1);
    }
    return usable.join(", ");
}

void TestMeterUpdateWindow::startHeldBackConnect(const QString &firmware)
{
    window->setUpdateTable(portsOfTheSequences, {});
    for (int row = 0; row <= rowOfCom7; ++row)
        clickTick(row);
    QCOMPARE(window->toDoList(), QVector<int>({2, 3, 4, 5, 7}));
    QVERIFY(clickSelectFile(firmware));
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    QCOMPARE(label("status_label")->text(), QString("Connecting...   0 / 5"));
}

void TestMeterUpdateWindow::recordStatusTexts(QMap<int, QStringList> &texts)
{
    QAbstractItemModel *model = table()->model();
    connect(model, &QAbstractItemModel::dataChanged, window.get(),
            [model, &texts](const QModelIndex &from, const QModelIndex &to) {
                for (int row = from.row(); row <= to.row(); ++row) {
                    if (from.column() <= 6 && to.column() >= 6) {
                        // A result's text and then its colour are set: one text shown.
                        const QString text = model->index(row, 6).data().toString();
                        if (!text.isEmpty() && (texts.value(row).isEmpty() || texts.value(row).last() != text))
                            texts[row] << text;
                    }
                }
            });
}

// While a Connect runs, what it connects cannot be changed: the user's clicks on the
// ticks, Select file, Select All and Connect do nothing until it ends. What Proceed
// then writes is the file shown, to the port connected with it.
void TestMeterUpdateWindow::connectPhaseHoldsItsControls_data()
{
    QTest::addColumn<During>("during");
    QTest::newRow("file changed during a Connect") << During::OtherPortOtherFile;
    QTest::newRow("same, COM7 kept ticked") << During::OtherFileKeptPort;
    QTest::newRow("file changed during a Connect, one port") << During::OtherFile;
}

void TestMeterUpdateWindow::connectPhaseHoldsItsControls()
{
    QFETCH(During, during);
    BootLoadersOnCom7And8 link(work->portsFolder());
    QVERIFY2(link.start(), qPrintable(link.pty7.errorText() + link.pty8.errorText()));
    wireTo(&link.worker, &link.tasks);
    const QByteArray imageA = makeImage(240 * 12, "VX01", "315");
    const QString fileA = firmwareFile("VX01_Main_315_R1.mfw", imageA);
    const QString fileB = firmwareFileFor("QP01");
    QSignalSpy connects(window.get(), &MeterUpdateWindow::meterUpdateConnectStart);
    QSignalSpy writes(window.get(), &MeterUpdateWindow::meterUpdateWriteStart);
    QMap<int, QStringList> statusTexts;
    recordStatusTexts(statusTexts);

    startHeldBackConnect(fileA);
    if (QTest::currentTestFailed())
        return;
    const QString usableWhileConnecting = usableControls();
    const bool proceedWhileConnecting = button("proceed_button")->isEnabled();
    // COM7's connect is held back behind the four ports ahead of it.
    QVERIFY(link.com7->frames().isEmpty());
    switch (during) {
    case During::OtherPortOtherFile:
        clickTick(rowOfCom7);
        clickTick(rowOfCom8);
        clickSelectFile(fileB);
        QTest::mouseClick(button("connect_button"), Qt::LeftButton);
        clickTick(rowOfCom7);
        break;
    case During::OtherFileKeptPort:
        clickTick(rowOfCom8);
        clickSelectFile(fileB);
        QTest::mouseClick(button("connect_button"), Qt::LeftButton);
        break;
    case During::OtherFile:
        clickSelectFile(fileB);
        break;
    }
    QVERIFY(link.com7->frames().isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(button("proceed_button")->isEnabled() && link.idle(), 30000);
    QCoreApplication::processEvents();
    const QString fileShown = label("file_label")->text();
    const QString modelShown = label("info_label")->text();
    const QString asked = proceedAnsweringNo();
    QTRY_VERIFY_WITH_TIMEOUT(link.idle(), 30000);

    // What was written is the file shown, to the port connected with it.
    QCOMPARE(fileShown, QString("<font color=\"#8B4513\">VX01_Main_315_R1.mfw</color>"));
    QVERIFY2(pagesReceived(*link.com8).isEmpty(), "COM8 was written");
    QCOMPARE(link.com8->count(0x02), 0);
    QCOMPARE(pagesReceived(*link.com7), imageA);
    QCOMPARE(asked, QString());
    QVERIFY2(modelShown.startsWith("Model is : <font color=\"#DC143C\">VX01</font>"), qPrintable(modelShown));
    // One Connect, one result per port, one write.
    QCOMPARE(connects.count(), 1);
    QCOMPARE(writes.count(), 1);
    QCOMPARE(writes.at(0).at(0).value<QVector<int>>(), QVector<int>({7}));
    QTRY_COMPARE_WITH_TIMEOUT(label("status_label")->text(), QString("Write Firmware Finished!"), 10000);
    const QStringList com7Texts = statusTexts.value(rowOfCom7);
    QVERIFY2(com7Texts.size() >= 2, qPrintable(com7Texts.join(", ")));
    QCOMPARE(com7Texts.first(), QString("Matched!"));
    QCOMPARE(com7Texts.last(), QString("Write Success!"));
    QVERIFY2(!com7Texts.contains("Connect Failed!"), qPrintable(com7Texts.join(", ")));
    QVERIFY(!statusTexts.contains(rowOfCom8));
    for (int row = 0; row < 4; ++row)
        QCOMPARE(statusTexts.value(row), QStringList({"Connect Failed!"}));
    // The controls were held while the Connect ran, Proceed too, and are free again.
    QCOMPARE(usableWhileConnecting, QString());
    QVERIFY(!proceedWhileConnecting);
    QCOMPARE(usableControls(),
             QString("connect_button, select_button, select_all_button, Com 2, Com 3, Com 4, "
                     "Com 5, Com 7, Com 8"));
    QCOMPARE(window->toDoList(), QVector<int>({2, 3, 4, 5, 7}));
}

// Opening the window again ends the Connect under way: what it still reports is
// neither shown nor counted, nothing of it can be written, and its connects that had not
// begun never run: COM7's meter, one stagger behind the ports before it, is never asked.
void TestMeterUpdateWindow::reopenDuringConnect()
{
    BootLoadersOnCom7And8 link(work->portsFolder());
    QVERIFY2(link.start(), qPrintable(link.pty7.errorText() + link.pty8.errorText()));
    wireTo(&link.worker, &link.tasks);
    QSignalSpy writes(window.get(), &MeterUpdateWindow::meterUpdateWriteStart);
    startHeldBackConnect(firmwareFileFor("VX01"));
    if (QTest::currentTestFailed())
        return;
    window->setUpdateTable(portsOfTheSequences, {});
    QMap<int, QStringList> statusTexts;
    recordStatusTexts(statusTexts);
    clickTick(rowOfCom7);
    QTRY_VERIFY_WITH_TIMEOUT(link.idle(), 30000);
    QCoreApplication::processEvents();
    QVERIFY(link.com7->frames().isEmpty());

    QCOMPARE(statusTexts.value(rowOfCom7).join(", "), QString());
    QVERIFY(statusTexts.isEmpty());
    QCOMPARE(label("info_label")->text(), QString());
    QCOMPARE(label("file_label")->text(), QString());
    QCOMPARE(label("status_label")->text(), QString());
    QCOMPARE(cell(rowOfCom7, 3), QString());
    QVERIFY(!button("proceed_button")->isEnabled());
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    QCOMPARE(writes.count(), 0);
    QCOMPARE(link.com7->count(0x02), 0);
    QVERIFY(link.com8->frames().isEmpty());
    QCOMPARE(usableControls(),
             QString("connect_button, select_button, select_all_button, Com 2, Com 3, Com 4, "
                     "Com 5, Com 7, Com 8"));
}

// A port whose earlier Connect was ended by a reopen, asked for again with another file:
// its row shows what this Connect found, never a failure of its own asking followed by
// the earlier connect's verdict.
void TestMeterUpdateWindow::secondConnectOfBusyPort()
{
    BootLoadersOnCom7And8 link(work->portsFolder());
    QVERIFY2(link.start(), qPrintable(link.pty7.errorText() + link.pty8.errorText()));
    wireTo(&link.worker, &link.tasks);
    QSignalSpy writes(window.get(), &MeterUpdateWindow::meterUpdateWriteStart);
    startHeldBackConnect(firmwareFileFor("VX01"));
    if (QTest::currentTestFailed())
        return;

    window->setUpdateTable(portsOfTheSequences, {});
    QMap<int, QStringList> statusTexts;
    recordStatusTexts(statusTexts);
    for (int row = 0; row <= rowOfCom8; ++row)
        clickTick(row);
    QVERIFY(clickSelectFile(firmwareFileFor("QP01")));
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    QCOMPARE(label("status_label")->text(), QString("Connecting...   0 / 6"));
    // The first Connect has not reached COM7 yet.
    QVERIFY(link.com7->frames().isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(button("proceed_button")->isEnabled() && link.idle(), 40000);
    QCoreApplication::processEvents();
    QCOMPARE(label("status_label")->text(), QString("Connect Finished!"));
    QCOMPARE(statusTexts.value(rowOfCom7), QStringList({"Not Matched!"}));
    QCOMPARE(statusTexts.value(rowOfCom8), QStringList({"Matched!"}));
    for (int row = 0; row < 4; ++row)
        QCOMPARE(statusTexts.value(row), QStringList({"Connect Failed!"}));
    QCOMPARE(cell(rowOfCom7, 3), QString("VX01"));
    QVERIFY(label("info_label")->text().startsWith("Model is : <font color=\"#DC143C\">QP01</font>"));
    // COM7 was identified with the file shown only: the earlier Connect never reached it.
    QCOMPARE(identificationsSent(*link.com7), QByteArrayList({"QP01315"}));

    QCOMPARE(proceedAnsweringNo(),
             QString("The firmware file is not made for the meter on this port:\n"
                     "COM7: the meter is a VX01, the file is for QP01\n\n"
                     "Writing it may leave the meter without working firmware.\n\n"
                     "Do you want to write it anyway?"));
    QCOMPARE(writes.count(), 0);
    QCOMPARE(link.com7->count(0x02), 0);
    QCOMPARE(link.com8->count(0x02), 0);
}

// A write is followed to its end, whatever is clicked while it runs: nothing that
// would start another Connect or change the file does anything, and a new opening
// shows the write going on. The port's row ends with the write's own result, the
// file label with the file written.
void TestMeterUpdateWindow::clicksDuringWrite_data()
{
    QTest::addColumn<Click>("click");
    QTest::addColumn<bool>("pageFails");
    QTest::newRow("file dialog cancelled") << Click::CancelledFileDialog << false;
    QTest::newRow("other file chosen") << Click::OtherFile << false;
    QTest::newRow("Connect") << Click::Connect << false;
    QTest::newRow("selectFile and Connect handler called") << Click::SlotsCalled << false;
    QTest::newRow("reopen") << Click::Reopen << false;
    QTest::newRow("reopen, a page fails") << Click::Reopen << true;
}

void TestMeterUpdateWindow::clicksDuringWrite()
{
    QFETCH(Click, click);
    QFETCH(bool, pageFails);
    FakeBootLoader::Behaviour meter;
    if (pageFails) {
        meter.fault = FakeBootLoader::Fault::WrongEcho;
        meter.faultPage = 5;
    }
    // Nine pages, the fewest that hold the identification.
    const QByteArray image = makeImage(240 * 9, "VX01", "315");
    const QString firmware = firmwareFile("VX01_Main_315_R1.mfw", image);
    const QString otherFirmware = firmwareFileFor("QP01");
    BootLoaderOnCom7 link(work->portsFolder(), meter);
    connectThrough(link, firmware);
    if (QTest::currentTestFailed())
        return;
    const QString fileShown = label("file_label")->text();
    const int phase = window->phase();
    QSignalSpy connects(window.get(), &MeterUpdateWindow::meterUpdateConnectStart);
    QSignalSpy writes(window.get(), &MeterUpdateWindow::meterUpdateWriteStart);
    QSignalSpy ended(window.get(), &MeterUpdateWindow::connectPhaseEnded);
    QMap<int, QStringList> statusTexts;
    recordStatusTexts(statusTexts);

    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    QCOMPARE(writes.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(isProgressText(cell(0, 6)), 20000);
    bool dialogOpened = false;
    switch (click) {
    case Click::CancelledFileDialog:
        dialogOpened = clickSelectFile(QString());
        break;
    case Click::OtherFile:
        dialogOpened = clickSelectFile(otherFirmware);
        break;
    case Click::Connect:
        QTest::mouseClick(button("connect_button"), Qt::LeftButton);
        break;
    case Click::SlotsCalled:
        dialogOpened = answerFileDialog(otherFirmware, [this] { window->selectFile(); });
        QVERIFY(QMetaObject::invokeMethod(window.get(), "onConnectClicked"));
        break;
    case Click::Reopen:
        window->setUpdateTable({7}, MeterRegistry::instance()->keys().toVector());
        QVERIFY(window->toDoList().isEmpty());
        QCOMPARE(cell(0, 2), QString("S-0007"));
        // The row shows what the connect found and how far the write has come.
        QCOMPARE(cell(0, 3), QString("VX01"));
        saveArtifact(window.get(),
                     pageFails ? "meter-update-failing-write-after-reopen.png" : "meter-update-write-after-reopen.png");
        break;
    }
    const QString rowDuringWrite = cell(0, 6);
    const QString statusDuringWrite = label("status_label")->text();
    const QString fileDuringWrite = label("file_label")->text();
    const QString usableDuringWrite = usableControls();
    const bool proceedDuringWrite = button("proceed_button")->isEnabled();

    QTRY_COMPARE_WITH_TIMEOUT(label("status_label")->text(), QString("Write Firmware Finished!"), 30000);
    const QString result = pageFails ? QString("Write Failed!") : QString("Write Success!");
    QCOMPARE(cell(0, 6), result);
    QCOMPARE(table()->item(0, 6)->foreground().color(), pageFails ? QColor(220, 20, 60) : QColor(34, 139, 34));
    QCOMPARE(statusTexts.value(0).last(), result);
    QVERIFY2(!statusTexts.value(0).contains("Connect Failed!"), qPrintable(statusTexts.value(0).join(", ")));
    QVERIFY2(isProgressText(rowDuringWrite), qPrintable(rowDuringWrite));
    QCOMPARE(statusDuringWrite, QString("Writing Firmware...   0 / 1"));
    QCOMPARE(fileDuringWrite, fileShown);
    QCOMPARE(label("file_label")->text(), fileShown);
    QVERIFY(!dialogOpened);
    QCOMPARE(usableDuringWrite, QString());
    QVERIFY(!proceedDuringWrite);
    // Nothing else was started, and the write's Connect was not ended under it.
    QCOMPARE(connects.count(), 0);
    QCOMPARE(writes.count(), 1);
    for (const QList<QVariant> &signal : qAsConst(ended))
        QVERIFY(signal.at(0).toInt() != phase);
    QCOMPARE(link.bootLoader->count(0x02), 1);
    if (!pageFails)
        QCOMPARE(pagesReceived(*link.bootLoader), image);
    if (click == Click::Reopen)
        saveArtifact(window.get(),
                     pageFails ? "meter-update-write-failed-after-reopen.png"
                               : "meter-update-write-finished-after-reopen.png");

    // Once it has ended, the window is the user's again.
    QCOMPARE(usableControls(), QString("connect_button, select_button, select_all_button, Com 7"));
    QCOMPARE(window->firmwarePath(), firmware);
}

// A double click on Proceed writes once: the second click finds Proceed disabled by
// the first, also while the first one's question is open. No to the question leaves
// everything as it was, so the second click asks again.
void TestMeterUpdateWindow::doubleClickOnProceed_data()
{
    QTest::addColumn<QByteArray>("fileModel");
    QTest::addColumn<Answer>("how");
    QTest::addColumn<int>("questions");
    QTest::newRow("the meter's own file") << QByteArray("VX01") << Answer::NoButton << 0;
    QTest::newRow("another model's file, Yes") << QByteArray("QP01") << Answer::YesButton << 1;
    QTest::newRow("another model's file, No") << QByteArray("QP01") << Answer::NoButton << 2;
}

void TestMeterUpdateWindow::doubleClickOnProceed()
{
    QFETCH(QByteArray, fileModel);
    QFETCH(Answer, how);
    QFETCH(int, questions);
    BootLoaderOnCom7 link(work->portsFolder());
    connectThrough(link, firmwareFileFor(fileModel));
    if (QTest::currentTestFailed())
        return;
    const QString verdict = cell(0, 6);
    QSignalSpy writes(window.get(), &MeterUpdateWindow::meterUpdateWriteStart);
    QVector<bool> proceedWhileAsked;
    QString usableWhileAsked;
    QTimer answerer;
    answerer.setInterval(20);
    connect(&answerer, &QTimer::timeout, &answerer, [&] {
        if (auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            proceedWhileAsked << button("proceed_button")->isEnabled();
            usableWhileAsked = usableControls();
            answer(question, how);
        }
    });
    answerer.start();

    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    answerer.stop();
    QCOMPARE(proceedWhileAsked, QVector<bool>(questions, false));
    QCOMPARE(usableWhileAsked, QString());
    if (questions == 2) {
        QCOMPARE(writes.count(), 0);
        QCOMPARE(label("status_label")->text(), QString("Connect Finished!"));
        QCOMPARE(cell(0, 6), verdict);
        QVERIFY(button("proceed_button")->isEnabled());
        QCOMPARE(usableControls(), QString("connect_button, select_button, select_all_button, Com 7"));
        QCOMPARE(link.bootLoader->count(0x02), 0);
        return;
    }
    QCOMPARE(writes.count(), 1);
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   0 / 1"));
    QTRY_COMPARE_WITH_TIMEOUT(label("status_label")->text(), QString("Write Firmware Finished!"), 30000);
    QCOMPARE(cell(0, 6), QString("Write Success!"));
    QCOMPARE(link.bootLoader->count(0x02), 1);
    QCOMPARE(link.bootLoader->pages().size(), 12);
}

// The file's and a meter's identification of an earlier Connect, arriving during a
// later one, neither set the model its verdicts are made from nor fill a row.
void TestMeterUpdateWindow::deviceReportsOfEarlierPhase()
{
    window->setUpdateTable({4, 6}, {});
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    box(0)->setChecked(true);
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    const int earlier = window->phase();
    window->setUpdateTable({4, 6}, {});
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    box(0)->setChecked(true);
    box(1)->setChecked(true);
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    const int phase = window->phase();
    QVERIFY(phase != earlier);

    window->setBinInfo(phase, "VX01", "100");
    window->setBinInfo(earlier, "QP01", "999");
    window->setDeviceInfo(earlier, 6, "QP01", "999", "999");
    QVERIFY(label("info_label")->text().startsWith("Model is : <font color=\"#DC143C\">VX01</font>"));
    for (int column = 3; column <= 6; ++column)
        QCOMPARE(cell(1, column), QString());
    window->setDeviceInfo(phase, 4, "VX01", "100", "315");
    QCOMPARE(cell(0, 6), QString("Matched!"));
    window->setDeviceInfo(phase, 6, "VX02", "100", "315");
    QCOMPARE(cell(1, 3), QString("VX02"));
    QCOMPARE(cell(1, 6), QString("Matched!"));
}

// A result that comes again for a port of an earlier Proceed of the same Connect is
// no result of the write under way: it is not counted and changes no row.
void TestMeterUpdateWindow::writeResultOfEarlierProceed()
{
    QSignalSpy writes(window.get(), &MeterUpdateWindow::meterUpdateWriteStart);
    window->setUpdateTable({7, 8}, {});
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    box(0)->setChecked(true);
    box(1)->setChecked(true);
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    const int phase = window->phase();
    window->setBinInfo(phase, "VX01", "100");
    for (const int comNum : {7, 8}) {
        window->setDeviceInfo(phase, comNum, "VX01", "100", "315");
        window->showConnectResult(phase, comNum, 0);
    }
    clickTick(1);
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    window->showWriteResult(phase, 7, 0);
    QCOMPARE(label("status_label")->text(), QString("Write Firmware Finished!"));

    clickTick(1);
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    QCOMPARE(writes.count(), 2);
    QCOMPARE(writes.at(1).at(0).value<QVector<int>>(), QVector<int>({8}));
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   0 / 1"));
    window->showUpdateStatus(phase, 7, 50.0f);
    window->showWriteResult(phase, 7, 1);
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   0 / 1"));
    QCOMPARE(cell(0, 6), QString("Write Success!"));
    QCOMPARE(cell(1, 6), QString("Matched!"));
    window->showWriteResult(phase, 8, 0);
    QCOMPARE(label("status_label")->text(), QString("Write Firmware Finished!"));
    QCOMPARE(cell(1, 6), QString("Write Success!"));
}

void TestMeterUpdateWindow::connectReporting(const QMap<int, int> &results)
{
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    const int phase = window->phase();
    window->setBinInfo(phase, "VX01", "100");
    for (auto it = results.constBegin(); it != results.constEnd(); ++it) {
        if (it.value() == 0)
            window->setDeviceInfo(phase, it.key(), "VX01", "100", "315");
        window->showConnectResult(phase, it.key(), it.value());
    }
}

void TestMeterUpdateWindow::callProceed() { QVERIFY(QMetaObject::invokeMethod(window.get(), "onProceedClicked")); }

// Proceed is offered while a ticked port's boot loader, connected by this opening's
// Connect, waits for its write: not when every connect failed, not for an unticked
// port, not for a port written already. Called all the same, it says what to do.
void TestMeterUpdateWindow::proceedOnlyForConnectedUnwrittenPorts()
{
    QSignalSpy writes(window.get(), &MeterUpdateWindow::meterUpdateWriteStart);
    const QString pressConnect("<font color=\"#DC143C\">No Connected Port Ticked: Press Connect!</color>");
    window->setUpdateTable({3, 5, 7}, {});
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    clickTick(0);
    clickTick(1);
    connectReporting({{3, 1}, {5, 1}});
    QCOMPARE(label("status_label")->text(), QString("Connect Finished!"));
    QCOMPARE(cell(0, 6), QString("Connect Failed!"));
    QCOMPARE(cell(1, 6), QString("Connect Failed!"));
    QVERIFY(!button("proceed_button")->isEnabled());
    callProceed();
    QCOMPARE(label("status_label")->text(), pressConnect);
    QCOMPARE(writes.count(), 0);

    clickTick(2);
    connectReporting({{3, 1}, {5, 0}, {7, 0}});
    QVERIFY(button("proceed_button")->isEnabled());
    clickTick(1);
    clickTick(2);
    QVERIFY(!button("proceed_button")->isEnabled());
    clickTick(2);
    QVERIFY(button("proceed_button")->isEnabled());
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    QCOMPARE(writes.count(), 1);
    QCOMPARE(writes.at(0).at(0).value<QVector<int>>(), QVector<int>({7}));
    window->showWriteResult(window->phase(), 7, 0);
    QCOMPARE(label("status_label")->text(), QString("Write Firmware Finished!"));
    // COM7 is written and COM3 failed: nothing ticked is left to write.
    QVERIFY(!button("proceed_button")->isEnabled());
    callProceed();
    QCOMPARE(label("status_label")->text(), pressConnect);
    // COM5's boot loader still waits for its write.
    clickTick(1);
    QVERIFY(button("proceed_button")->isEnabled());
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    QCOMPARE(writes.count(), 2);
    QCOMPARE(writes.at(1).at(0).value<QVector<int>>(), QVector<int>({5}));
}

// What a new opening shows is its own: no status line of an earlier one (a Connect's
// counter over a table that no longer has its results, its end, a Scan, a write's end,
// a refusal) and the Select All label of the ticks it has, none.
void TestMeterUpdateWindow::newOpeningShowsItsOwnState_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("during a Connect") << "Connecting...   1 / 2";
    QTest::newRow("after a Connect") << "Connect Finished!";
    QTest::newRow("after Scan") << "Scanning...";
    QTest::newRow("after a write") << "Write Firmware Finished!";
    QTest::newRow("after a refusal") << "<font color=\"#DC143C\">Please Select Firmware Update File!</color>";
}

void TestMeterUpdateWindow::newOpeningShowsItsOwnState()
{
    QFETCH(QString, before);
    window->setUpdateTable({3, 5}, {});
    QTest::mouseClick(button("select_all_button"), Qt::LeftButton);
    QCOMPARE(button("select_all_button")->text(), QString("Unselect All"));
    if (before.contains("Select Firmware")) {
        QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    } else {
        chooseFile(work->filePath("VX01_Main_315.mfw"));
        if (before.startsWith("Scanning"))
            QTest::mouseClick(button("scan_button"), Qt::LeftButton);
        else if (before.startsWith("Connecting"))
            connectReporting({{3, 0}});
        else
            connectReporting({{3, 0}, {5, 1}});
        if (before.startsWith("Write")) {
            QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
            window->showWriteResult(window->phase(), 3, 0);
        }
    }
    QCOMPARE(label("status_label")->text(), before);

    window->setUpdateTable({3, 5}, {});
    QCOMPARE(label("status_label")->text(), QString());
    QCOMPARE(label("info_label")->text(), QString());
    QCOMPARE(button("select_all_button")->text(), QString("Select All"));
    QVERIFY(!button("proceed_button")->isEnabled());
    saveArtifact(window.get(), "meter-update-reopened.png");
    QTest::mouseClick(button("select_all_button"), Qt::LeftButton);
    QCOMPARE(window->toDoList(), QVector<int>({3, 5}));
    QCOMPARE(button("select_all_button")->text(), QString("Unselect All"));
}

// Scan while a Connect or a write runs leaves its counter, and a new opening during a
// write shows the write's count as it stands.
void TestMeterUpdateWindow::countersKeptByScanAndReopen()
{
    window->setUpdateTable({3, 5}, {});
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    clickTick(0);
    clickTick(1);
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    const int phase = window->phase();
    QTest::mouseClick(button("scan_button"), Qt::LeftButton);
    QCOMPARE(label("status_label")->text(), QString("Connecting...   0 / 2"));
    window->setBinInfo(phase, "VX01", "100");
    for (const int comNum : {3, 5}) {
        window->setDeviceInfo(phase, comNum, "VX01", "100", "315");
        window->showConnectResult(phase, comNum, 0);
    }
    QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   0 / 2"));
    QTest::mouseClick(button("scan_button"), Qt::LeftButton);
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   0 / 2"));
    window->showWriteResult(phase, 5, 0);
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   1 / 2"));
    QTest::mouseClick(button("scan_button"), Qt::LeftButton);
    window->setUpdateTable({3, 5}, {});
    QCOMPARE(label("status_label")->text(), QString("Writing Firmware...   1 / 2"));
    QCOMPARE(cell(1, 6), QString("Write Success!"));
    window->showWriteResult(phase, 3, 0);
    QCOMPARE(label("status_label")->text(), QString("Write Firmware Finished!"));
    // Once nothing runs, Scan shows its own text.
    QTest::mouseClick(button("scan_button"), Qt::LeftButton);
    QCOMPARE(label("status_label")->text(), QString("Scanning..."));
}

namespace {

// WCAG contrast ratio of two colours, 1 to 21.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colours a control is seen in: its most common one, the ground, and of the
// pixels in `ink` (all when empty) the one that stands out most against it.
struct Look
{
    QColor ground;
    QColor ink;
    double contrast = 1;
};

Look lookOf(const QImage &image, const QRect &area, const QImage &without = QImage())
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    Look look;
    int most = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            look.ground = QColor(it.key());
        }
    }
    look.ink = look.ground;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Only what `without` lacks: a tick mark is what a ticked box adds to an empty one.
            if (!without.isNull() && without.pixel(x, y) == image.pixel(x, y))
                continue;
            const double c = contrast(QColor(image.pixel(x, y)), look.ground);
            if (c > look.contrast) {
                look.contrast = c;
                look.ink = QColor(image.pixel(x, y));
            }
        }
    }
    return look;
}

QString describe(const Look &look)
{
    return QStringLiteral("%1 on %2, %3:1").arg(look.ink.name(), look.ground.name()).arg(look.contrast, 0, 'f', 2);
}

QImage grabImage(QWidget *widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

// While a Connect or a write runs, its disabled buttons and ticks are still read
// at 4.5:1 or more, and they look unlike the enabled ones.
void TestMeterUpdateWindow::disabledControlsReadable_data()
{
    QTest::addColumn<bool>("writing");
    QTest::newRow("during a Connect") << false;
    QTest::newRow("during a write") << true;
}

void TestMeterUpdateWindow::disabledControlsReadable()
{
    QFETCH(bool, writing);
    window->setUpdateTable({3, 5}, {});
    chooseFile(work->filePath("VX01_Main_315.mfw"));
    clickTick(0);
    // The looks of the enabled controls, ticked and not.
    const Look enabledButton = lookOf(grabImage(button("connect_button")), button("connect_button")->rect());
    const QImage enabledEmpty = grabImage(box(1));
    const QImage enabledTicked = grabImage(box(0));
    QTest::mouseClick(button("connect_button"), Qt::LeftButton);
    if (writing) {
        const int phase = window->phase();
        window->setBinInfo(phase, "VX01", "100");
        window->setDeviceInfo(phase, 3, "VX01", "100", "315");
        window->showConnectResult(phase, 3, 0);
        QTest::mouseClick(button("proceed_button"), Qt::LeftButton);
        window->showUpdateStatus(phase, 3, 42.0f);
    }
    QCoreApplication::processEvents();
    saveArtifact(window.get(),
                 writing ? "meter-update-disabled-during-write.png" : "meter-update-disabled-during-connect.png");

    QStringList unreadable;
    for (const char *name : {"select_button", "connect_button", "select_all_button", "proceed_button"}) {
        QPushButton *b = button(name);
        QVERIFY2(!b->isEnabled(), name);
        const Look look = lookOf(grabImage(b), b->rect());
        if (look.contrast < 4.5)
            unreadable << QStringLiteral("%1: %2").arg(name, describe(look));
        QVERIFY2(contrast(look.ground, enabledButton.ground) > 1.5,
                 qPrintable(QStringLiteral("%1 looks enabled: %2").arg(name, describe(look))));
    }
    QStyleOptionButton option;
    option.initFrom(box(0));
    const QRect indicator = box(0)->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box(0));
    QVERIFY(!box(0)->isEnabledTo(window.get()));
    const QImage disabledEmpty = grabImage(box(1));
    const QImage disabledTicked = grabImage(box(0));
    const Look tick = lookOf(disabledTicked, indicator, disabledEmpty);
    if (tick.contrast < 4.5)
        unreadable << QStringLiteral("tick: %1").arg(describe(tick));
    const Look enabledTick = lookOf(enabledTicked, indicator, enabledEmpty);
    QVERIFY2(tick.ink != enabledTick.ink || tick.ground != enabledTick.ground,
             qPrintable(QStringLiteral("the disabled tick looks enabled: %1").arg(describe(tick))));
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join('\n')));
}

QTEST_MAIN(TestMeterUpdateWindow)
#include "tst_meterupdatewindow.moc"
