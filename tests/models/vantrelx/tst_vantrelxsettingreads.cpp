// A VantrelX meter window against the simulated VantrelX meter: opening each
// setting page from the "Setting" tree sends exactly that page's read blocks,
// in their order, as the meter's request log records them.

#include "pages/CommonOrganizer.h"
#include "support/MessageBoxAnswers.h"
#include "support/MeterWindowFixture.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "window/ViewWindow.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// The read blocks of the setting pages, as the meter lays its registers out.
const QMap<QString, QVector<SimRequest>> &settingPageBlocks()
{
    static const QMap<QString, QVector<SimRequest>> blocks{
        {"General", holdingReads({{0x0FFD, 62}, {0x1680, 6}})},
        {"I/O Module 1", holdingReads({{0x109E, 18}, {0x10C2, 2}, {0x10D0, 18}, {0xF200, 3}})},
        {"I/O Module 2", holdingReads({{0x10B0, 18}, {0x10C4, 2}, {0x10E2, 18}, {0xF200, 3}})},
        {"Alarm", holdingReads({{0x1046, 88}})},
        {"Net Module", holdingReads({{0x101A, 1}, {0x0102, 13}, {0x0200, 32}})},
        {"Waveform", holdingReads({{0x8000, 16}})},
        {"Daylight Saving Time", holdingReads({{0x7700, 24}})},
        {"TOU",
         holdingReads({{0x7800, 15},
                       {0x7820, 36},
                       {0x7844, 84},
                       {0x7898, 84},
                       {0x78EC, 84},
                       {0x7940, 84},
                       {0x7994, 84},
                       {0x79E8, 84},
                       {0x7A3C, 84},
                       {0x7A90, 90},
                       {0x7F00, 97}})},
        {"Device Information",
         holdingReads({{0xF000, 9}, {0xF009, 24}, {0xF040, 16}, {0xF050, 16}, {0xF090, 5}, {0xF1F0, 1}})},
    };
    return blocks;
}

} // namespace

class TestVantrelXSettingReads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void openingAPageReadsItsBlocks_data();
    void openingAPageReadsItsBlocks();

private:
    std::unique_ptr<TestWorkFolder> m_folder;
    std::unique_ptr<MeterWindowFixture> m_meter;
    // What the fixture holds, by short names.
    SimulatedMeter *m_sim = nullptr;
    ViewWindow *m_window = nullptr;
    MessageBoxAnswerer m_answerer;
};

void TestVantrelXSettingReads::initTestCase()
{
    m_folder.reset(new TestWorkFolder);
    QVERIFY(m_folder->activate());
    // Any message the window shows is acknowledged.
    m_answerer.start();
}

void TestVantrelXSettingReads::cleanup()
{
    m_window = nullptr;
    m_sim = nullptr;
    m_meter.reset();
}

void TestVantrelXSettingReads::openingAPageReadsItsBlocks_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::newRow("6.06") << "6.06";
    QTest::newRow("6.15") << "6.15";
}

void TestVantrelXSettingReads::openingAPageReadsItsBlocks()
{
    QFETCH(QString, firmware);
    MeterWindowFixture::Options options;
    options.family = 0;
    options.firmware = firmware;
    options.serial = QStringLiteral("VX00018");
    options.modelCode = QStringLiteral("A111"); // a model that has every setting page
    m_meter.reset(new MeterWindowFixture(*m_folder, options));
    QVERIFY2(m_meter->startMeter() && m_meter->connectMeter() && m_meter->openWindow(),
             qPrintable(m_meter->errorText()));
    m_sim = m_meter->sim();
    m_window = m_meter->window();
    m_sim->clearRequests();
    QVERIFY2(m_meter->initializeWindow(), qPrintable(m_meter->errorText()));
    CommonOrganizer *organizer = m_window->pageOrganizer();

    // Start-up has read the initial pages in order, "Device Information" and "General" first.
    QVector<SimRequest> initial = settingPageBlocks().value("Device Information");
    initial += blockRequests(organizer->getPageInfo("General").readBlocks);
    QCOMPARE(describeRequests(m_sim->requests().mid(0, initial.size())), describeRequests(initial));

    const QMap<QString, QVector<SimRequest>> &blocks = settingPageBlocks();
    for (auto it = blocks.cbegin(); it != blocks.cend(); ++it) {
        const QString &page = it.key();
        // A firmware-version patch may give "General" blocks of its own; every
        // other page keeps its blocks at every version.
        QVector<SimRequest> expected = it.value();
        if (page == QLatin1String("General")) {
            expected = blockRequests(organizer->getPageInfo(page).readBlocks);
            if (firmware < QLatin1String("6.08"))
                QCOMPARE(describeRequests(expected), describeRequests(it.value()));
        }
        // Open some other page first, so that every page is opened afresh.
        QVERIFY(waitUntil([this]() { return m_window->isBusy() == 0; }, 10000));
        const int mark = m_sim->requests().size();
        QVERIFY2(m_meter->openTreePage("setting_tree", page), qPrintable(page));
        QVERIFY2(waitUntil([&]() { return m_sim->requests().size() >= mark + expected.size(); }, 10000),
                 qPrintable(page));
        QVERIFY(waitUntil([this]() { return m_window->isBusy() == 0; }, 10000));
        QTest::qWait(100);
        QCOMPARE(describeRequests(m_sim->requestsSince(mark)), describeRequests(expected));
        // The page stands with its "Update" button once its values are in.
        QVERIFY2(waitUntil([this]() { return m_window->pageWidget()->findChild<QPushButton *>("updateButton"); }, 5000),
                 qPrintable(page));
    }
}

QTEST_MAIN(TestVantrelXSettingReads)
#include "tst_vantrelxsettingreads.moc"
