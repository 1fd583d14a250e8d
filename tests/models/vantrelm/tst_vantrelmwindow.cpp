// A meter window connected to the simulated VantrelM meter ("6.13") over Modbus
// TCP, on the shared meter-window fixture: the connect, the initial pages read one after the other before
// "Real-Time Metering" opens, the menus of the meter's model, every page's
// read exactly its read blocks (the simulator's request log), and the "Alarm"
// table and a data-log setting page built in the window with every text
// readable (screenshots in the artifacts folder).

#include "comm/RequestWorker.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "pages/CommonOrganizer.h"
#include "pages/PageKind.h"
#include "support/MessageBoxAnswers.h"
#include "support/MeterWindowFixture.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "support/WidgetFitCheck.h"
#include "widgets/ProgramFonts.h"
#include "window/ViewWindow.h"

#include <QDir>
#include <QLabel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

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
    std::unique_ptr<MeterWindowFixture> meter;
    SimulatedMeter *sim = nullptr;
    RequestWorker *worker = nullptr;
    ViewWindow *window = nullptr;
    QVector<SimRequest> connectRequests; // what the connect and the window's start sent
    MessageBoxAnswerer answerer;
};

void TestVantrelMWindow::initTestCase()
{
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
    installProgramFonts(); // the fonts the program draws
                           // The window warns on the real-time pages while independent wiring is on.
    answerer.start();

    MeterWindowFixture::Options o;
    o.family = 1;
    o.firmware = QStringLiteral("6.13");
    o.serial = QStringLiteral("SIMM000022");
    o.windowSize = QSize(1280, 800);
    meter.reset(new MeterWindowFixture(*folder, o));
    QVERIFY2(meter->start(), qPrintable(meter->errorText()));
    sim = meter->sim();
    worker = meter->worker();
    window = meter->window();
    QVERIFY(window->isInitialized() && window->isConnected());
    window->stopPeriodicRead();
    QVERIFY(meter->waitUntilIdle());
    connectRequests = sim->requests();
}

void TestVantrelMWindow::cleanupTestCase() { meter.reset(); }

// Opens a page as a tree click would, once the window is quiet, and waits for
// its first read to be handled.
bool TestVantrelMWindow::openPage(const QString &page)
{
    window->stopPeriodicRead();
    if (!waitUntil([this]() { return !worker->isAnyTaskBusy() && window->isBusy() == 0; }, 10000))
        return false;
    meter->clearReports();
    window->generatePage(page, false);
    if (window->currentPageName() != page)
        return false;
    return waitUntil([this]() { return meter->reports().contains(MeterWindowFixture::report(ViewRead)); }, 10000);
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
    const Meter *connected = MeterRegistry::instance()->meter(meter->key());
    QVERIFY(connected);
    const QVector<QString> initial = organizer->getInitialPageList(connected->modelInfo());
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
    QVERIFY2(start >= 1 && start <= 4, qPrintable(describeRequests(connectRequests.mid(0, 6))));
    QCOMPARE(describeRequests(connectRequests.mid(start, expected.size())), describeRequests(expected));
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
        QVERIFY(waitUntil([this]() { return !worker->isAnyTaskBusy(); }, 10000));
        QVERIFY(sim->clearRequests());
        QVERIFY2(openPage(page), qPrintable(page));
        window->stopPeriodicRead();
        QVERIFY(waitUntil([this]() { return !worker->isAnyTaskBusy(); }, 10000));
        // The page's blocks in order; a periodic read that began meanwhile
        // repeats them, and nothing else goes to the meter.
        const QVector<SimRequest> expected = blockRequests(organizer->getPageInfo(page).readBlocks);
        const QVector<SimRequest> sent = sim->requests();
        QVERIFY2(sent.size() >= expected.size() && sent.size() % expected.size() == 0,
                 qPrintable(page + ": " + describeRequests(sent)));
        for (int i = 0; i < sent.size(); ++i)
            QVERIFY2(sent.at(i) == expected.at(i % expected.size()), qPrintable(page + ": " + describeRequests(sent)));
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
    settleLayouts();
    screenshot(QString(page).replace(QLatin1Char(' '), QLatin1Char('-')).toLower());
    const QStringList cut = checkWidgetsFit(area);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestVantrelMWindow)
#include "tst_vantrelmwindow.moc"
