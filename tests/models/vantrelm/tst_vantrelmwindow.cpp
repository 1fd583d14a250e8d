// A meter window connected to the simulated VantrelM meter ("6.13") over Modbus
// TCP: the connect, the initial pages read one after the other before
// "Real-Time Metering" opens, the menus of the meter's model, every page's
// read exactly its read blocks (the simulator's request log), and the "Alarm"
// table and a data-log setting page built in the window with every text
// readable (screenshots in the artifacts folder).

#include "comm/RequestWorker.h"
#include "config/AppSetting.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "pages/CommonOrganizer.h"
#include "pages/PageKind.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "support/WidgetFitCheck.h"
#include "widgets/ProgramFonts.h"
#include "widgets/ViewMsgBox.h"
#include "window/ViewWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QTest::qWait(20);
    return done();
}

QVector<SimRequest> blockRequests(const QVector<PageReadInfo> &blocks)
{
    QVector<SimRequest> requests;
    for (const PageReadInfo &b : blocks)
        requests << SimRequest{b.functionCode, b.startAddress, b.count, QString()};
    return requests;
}

QString describe(const QVector<SimRequest> &requests)
{
    QStringList lines;
    for (const SimRequest &r : requests)
        lines << QStringLiteral("fc %1 0x%2/%3").arg(r.functionCode).arg(r.address, 4, 16, QChar('0')).arg(r.count);
    return lines.join(QStringLiteral(", "));
}

QStringList treeTitles(const QTreeView *tree)
{
    QStringList titles;
    const QAbstractItemModel *model = tree ? tree->model() : nullptr;
    for (int r = 0; model && r < model->rowCount(); ++r)
        titles << model->index(r, 0).data().toString();
    return titles;
}

} // namespace

class TestVantrelMWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void initialPagesThenRealTimeMetering();
    void menusOfTheModel();
    void everyPageReadsItsBlocks();
    void alarmAndDataLogPagesBuild_data();
    void alarmAndDataLogPagesBuild();

private:
    bool openPage(const QString &page);
    void screenshot(const QString &name);

    std::unique_ptr<TestWorkFolder> folder;
    std::unique_ptr<SimulatedMeter> sim;
    std::unique_ptr<RequestWorker> worker;
    ViewWindow *window = nullptr;
    SortString meterKey;
    QVector<SimRequest> connectRequests; // what the connect and the window's start sent
    QTimer answerTimer;
    int readsHandled = 0;
};

void TestVantrelMWindow::initTestCase()
{
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
    installProgramFonts(); // the fonts the program draws
    // The window warns on the real-time pages while independent wiring is on.
    connect(&answerTimer, &QTimer::timeout, this, []() {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<ViewMsgBox *>(modal))
            box->accept();
        else if (auto *warning = qobject_cast<QMessageBox *>(modal))
            warning->accept();
    });
    answerTimer.start(50);

    SimulatedMeter::Options o;
    o.family = 1;
    o.firmware = QStringLiteral("6.13");
    o.serial = QStringLiteral("SIMM000022");
    sim.reset(new SimulatedMeter(o));
    QVERIFY2(sim->start(), qPrintable(sim->errorText()));

    IniSetting setting;
    setting.commonSetting.meterModel = 1;
    setting.commonSetting.connectWay = 1;
    setting.modbusCommonSetting.timeout = 1000;
    setting.modbusCommonSetting.scanRate = 1000;
    setting.modbusTCPSetting = {QStringLiteral("127.0.0.1"), 1, int(sim->tcpPort())};
    AppSetting::instance()->setLastSetting(setting);
    worker.reset(new RequestWorker);
    worker->connectMeterStart();
    QCOMPARE(worker->meterKeys().size(), 1);
    const SortString key = worker->meterKeys().first();
    meterKey = key;
    QVERIFY(waitFor([&]() { return !worker->isTaskRunning(key); }, 20000));
    const ConnectResult result = worker->connectResult(key);
    QCOMPARE(result.result, 0);

    window = new ViewWindow;
    window->prepare();
    window->setObjectName(key + QStringLiteral("_window"));
    connect(window, &ViewWindow::pageReadSig, worker.get(), &RequestWorker::modbusPageReadStart);
    connect(worker.get(), &RequestWorker::viewOperationFinished, window, [this](ViewOperation op, SortString, int ret) {
        if (op == ViewRead) {
            ++readsHandled;
            window->showReadResult(ret);
        }
    });
    window->resize(1280, 800);
    window->show();
    QCOMPARE(window->initialize(result), 0);
    QVERIFY(window->isInitialized() && window->isConnected());
    QVERIFY(waitFor([this]() { return readsHandled > 0 && window->isPeriodicReadRunning(); }, 10000));
    window->stopPeriodicRead();
    QVERIFY(waitFor([this]() { return !worker->isAnyTaskBusy(); }, 10000));
    connectRequests = sim->requests();
}

void TestVantrelMWindow::cleanupTestCase()
{
    if (window) {
        window->stopPeriodicRead();
        waitFor([this]() { return !worker->isAnyTaskBusy(); }, 10000);
        delete window;
        window = nullptr;
    }
    worker.reset();
    sim.reset();
}

// Opens a page as a tree click would, once the window is quiet, and waits for
// its first read to be handled.
bool TestVantrelMWindow::openPage(const QString &page)
{
    window->stopPeriodicRead();
    if (!waitFor([this]() { return !worker->isAnyTaskBusy() && window->isBusy() == 0; }, 10000))
        return false;
    const int handled = readsHandled;
    window->generatePage(page, false);
    if (window->currentPageName() != page)
        return false;
    return waitFor([&]() { return readsHandled > handled; }, 10000);
}

void TestVantrelMWindow::screenshot(const QString &name)
{
    QDir().mkpath(QStringLiteral(QV_ARTIFACT_DIR));
    window->grab().save(QStringLiteral(QV_ARTIFACT_DIR) + QStringLiteral("/vantrelm-") + name + QStringLiteral(".png"));
}

void TestVantrelMWindow::initialPagesThenRealTimeMetering()
{
    const CommonOrganizer *organizer = window->pageOrganizer();
    QVERIFY(organizer);
    const Meter *meter = MeterRegistry::instance()->meter(meterKey);
    QVERIFY(meter);
    const QVector<QString> initial = organizer->getInitialPageList(meter->modelInfo());
    QCOMPARE(initial,
             QVector<QString>({"Device Information", "General", "Independent Wiring", "Data Log 1", "Data Log 2",
                               "Data Log 3", "Data Log 4"}));

    // After the identification, the blocks of each initial page in list order,
    // then those of "Real-Time Metering", and nothing else in between.
    QVector<SimRequest> expected;
    for (const QString &page : initial)
        expected += blockRequests(organizer->getPageInfo(page).readBlocks);
    expected += blockRequests(organizer->getPageInfo(QStringLiteral("Real-Time Metering")).readBlocks);
    const int start = connectRequests.indexOf(expected.first());
    QVERIFY2(start >= 1 && start <= 4, qPrintable(describe(connectRequests.mid(0, 6))));
    QCOMPARE(describe(connectRequests.mid(start, expected.size())), describe(expected));
    for (const SimRequest &r : connectRequests.mid(0, start + expected.size()))
        QVERIFY2(r.functionCode == 3 || r.functionCode == 1 || r.functionCode == 2, "the start writes nothing");
    QCOMPARE(window->currentPageName(), QStringLiteral("Real-Time Metering"));
}

void TestVantrelMWindow::menusOfTheModel()
{
    // The simulator is an M811, model variant 8: no event setting or event log.
    const QStringList setting = treeTitles(window->findChild<QTreeView *>(QStringLiteral("setting_tree")));
    const QStringList reading = treeTitles(window->findChild<QTreeView *>(QStringLiteral("reading_tree")));
    QVERIFY2(!setting.isEmpty() && !reading.isEmpty(), "both trees are filled");
    QVERIFY(!setting.contains(QStringLiteral("Event Setting")));
    QVERIFY(!reading.contains(QStringLiteral("Event Log")));
    for (const char *title : {"General", "I/O Module", "Alarm", "Net Module", "Custom Read", "Data Log", "TOU Setting",
                              "Device Information"})
        QVERIFY2(setting.contains(QString::fromLatin1(title)), title);
    for (const char *title :
         {"Real-Time Reading", "TOU Reading", "Dual Source", "Harmonic", "Sequence Components", "Phase Angles",
          "I/O Module", "Max/Min", "SOE Log", "Alarm Log", "Data Log", "System Status"})
        QVERIFY2(reading.contains(QString::fromLatin1(title)), title);
}

void TestVantrelMWindow::everyPageReadsItsBlocks()
{
    const CommonOrganizer *organizer = window->pageOrganizer();
    const QStringList pages = organizer->pageNames();
    QCOMPARE(pages.size(), 42);
    for (const QString &page : pages) {
        window->stopPeriodicRead();
        QVERIFY(waitFor([this]() { return !worker->isAnyTaskBusy(); }, 10000));
        QVERIFY(sim->clearRequests());
        QVERIFY2(openPage(page), qPrintable(page));
        window->stopPeriodicRead();
        QVERIFY(waitFor([this]() { return !worker->isAnyTaskBusy(); }, 10000));
        // The page's blocks in order; a periodic read that began meanwhile
        // repeats them, and nothing else goes to the meter.
        const QVector<SimRequest> expected = blockRequests(organizer->getPageInfo(page).readBlocks);
        const QVector<SimRequest> sent = sim->requests();
        QVERIFY2(sent.size() >= expected.size() && sent.size() % expected.size() == 0,
                 qPrintable(page + ": " + describe(sent)));
        for (int i = 0; i < sent.size(); ++i)
            QVERIFY2(sent.at(i) == expected.at(i % expected.size()), qPrintable(page + ": " + describe(sent)));
    }
}

void TestVantrelMWindow::alarmAndDataLogPagesBuild_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("Alarm") << QStringLiteral("Alarm");
    QTest::newRow("Data Log 1") << QStringLiteral("Data Log 1");
    QTest::newRow("Data Log 4") << QStringLiteral("Data Log 4");
}

void TestVantrelMWindow::alarmAndDataLogPagesBuild()
{
    QFETCH(QString, page);
    QVERIFY(openPage(page));
    QWidget *area = window->pageWidget();
    if (page == QLatin1String("Alarm")) {
        auto *table = area->findChild<QTableWidget *>(QStringLiteral("mainTableWidget"));
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 12);
        QCOMPARE(table->rowCount(), 16);
        QCOMPARE(table->horizontalHeaderItem(11)->text(), QStringLiteral("To RO***"));
        QCOMPARE(table->item(15, 0)->text(), QStringLiteral("#16"));
        QCOMPARE(table->rowSpan(14, 6), 2);
        QVERIFY(!table->cellWidget(15, 6) || !table->cellWidget(15, 6)->isVisible());
    } else {
        QVERIFY(area->findChild<QSpinBox *>(QStringLiteral("sectorSpin")));
        QVERIFY(area->findChild<QLabel *>(QStringLiteral("maxRecordValueLabel")));
    }
    QTest::qWait(100);
    screenshot(QString(page).replace(QLatin1Char(' '), QLatin1Char('-')).toLower());
    const QStringList cut = checkWidgetsFit(area);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestVantrelMWindow)
#include "tst_vantrelmwindow.moc"
