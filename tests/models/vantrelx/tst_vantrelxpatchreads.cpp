// A VantrelX meter window at firmware "6.15" against the simulated VantrelX
// meter: the initial pages of the patched model are read at connect, the
// patched "Max/Min" and the new "Independent Wiring Max/Min" send exactly their
// read blocks (the meter's request log), and the reading entry "Independent
// Wiring Reading" follows the independent-wiring state the meter reports.

#include "comm/RequestWorker.h"
#include "comm/Translator.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "meter/RegisterKeys.h"
#include "pages/CommonOrganizer.h"
#include "support/MessageBoxAnswers.h"
#include "support/MeterWindowFixture.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "window/ViewWindow.h"

#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

int vxId(const char *name) { return RegisterKeys::id(0, QString::fromLatin1(name)); }

// The top-level entries of a page tree and the pages under each, as "title: page, page".
QStringList treeEntries(const QTreeView *view)
{
    QStringList entries;
    const auto *model = view ? qobject_cast<const QStandardItemModel *>(view->model()) : nullptr;
    if (!model)
        return entries;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QStandardItem *entry = model->item(r);
        QStringList pages;
        for (int c = 0; c < entry->rowCount(); ++c)
            pages << entry->child(c)->text();
        entries << (pages.isEmpty() ? entry->text() : entry->text() + QStringLiteral(": ") + pages.join(", "));
    }
    return entries;
}

const QString wiringReading = QStringLiteral(
    "Independent Wiring Reading: Independent Wiring System, Independent Wiring Real-Time, Independent Wiring "
    "Demand, Independent Wiring Energy, Independent Wiring Max/Min");

} // namespace

class TestVantrelXPatchReads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void initialPagesAreReadAtConnect();
    void maxMinReadsItsRecordBlocks();
    void independentWiringMaxMinReadsItsBlocks();
    void placeholderCellsShowNotAvailable();
    void readingEntryFollowsTheWiringMode();

private:
    bool setValue(const char *key, const QVariant &value);
    // Opens the page and returns every request it sent once its values are in.
    QVector<SimRequest> requestsOfOpening(const char *tree, const QString &text, int expected);
    QTreeView *tree(const char *name) const { return m_window->findChild<QTreeView *>(QString::fromLatin1(name)); }

    std::unique_ptr<TestWorkFolder> m_folder;
    std::unique_ptr<MeterWindowFixture> m_fixture;
    // What the fixture holds, by short names.
    SimulatedMeter *m_sim = nullptr;
    RequestWorker *m_worker = nullptr;
    ViewWindow *m_window = nullptr;
    Meter *m_meter = nullptr;
    MessageBoxAnswerer m_answerer;
};

void TestVantrelXPatchReads::initTestCase()
{
    m_folder.reset(new TestWorkFolder);
    QVERIFY(m_folder->activate());
    // Any message the window shows (the independent-wiring warning) is acknowledged.
    m_answerer.start();

    MeterWindowFixture::Options options;
    options.family = 0;
    options.firmware = QStringLiteral("6.15");
    options.serial = QStringLiteral("VX00021");
    // Long enough that no periodic read falls into a request log under test.
    options.scanRateMs = 30000;
    m_fixture.reset(new MeterWindowFixture(*m_folder, options));
    QVERIFY2(m_fixture->startMeter() && m_fixture->connectMeter(), qPrintable(m_fixture->errorText()));
    m_sim = m_fixture->sim();
    m_worker = m_fixture->worker();
    m_meter = MeterRegistry::instance()->meter(m_fixture->key());
    QVERIFY(m_meter);

    // A meter that wires its inputs independently, with a boot loader that supports it.
    QVERIFY(setValue("IN_CALIB_FLAG", 1));
    QVERIFY(setValue("INDEPENDENT_ENABLE", 1));
    QVERIFY(setValue("BOOT_VERSION", QStringLiteral("V1.607")));
    // One maximum record, "Volts AN" 230.5 V, written as the meter holds it:
    // single precision, the high word first.
    const float volts = 230.5f;
    quint32 bits = 0;
    std::memcpy(&bits, &volts, sizeof bits);
    QCOMPARE(m_meter->registerDefinition(vxId("V1_MAX_VALUE")).address, 0x5000);
    QVERIFY(m_sim->setRegisters(0x5000, {quint16(bits >> 16), quint16(bits & 0xFFFF)}));

    QVERIFY2(m_fixture->openWindow(), qPrintable(m_fixture->errorText()));
    m_window = m_fixture->window();
}

void TestVantrelXPatchReads::cleanupTestCase() { m_fixture.reset(); }

bool TestVantrelXPatchReads::setValue(const char *key, const QVariant &value)
{
    const RegisterDefinition d = m_meter->registerDefinition(vxId(key));
    QVector<quint16> words(d.count, 0);
    return d.count > 0 && Translator().encodeValue(words.data(), value, d.count, d.dataType)
        && m_sim->setRegisters(d.address, words);
}

QVector<SimRequest> TestVantrelXPatchReads::requestsOfOpening(const char *treeName, const QString &text, int expected)
{
    if (!m_fixture->waitUntilIdle(10000))
        return {};
    const int mark = m_sim->requests().size();
    if (!m_fixture->openTreePage(treeName, text))
        return {};
    waitUntil([&]() { return m_sim->requests().size() >= mark + expected; }, 10000);
    m_fixture->waitUntilIdle(10000);
    QTest::qWait(200); // a request beyond the expected ones would show here
    return m_sim->requestsSince(mark);
}

void TestVantrelXPatchReads::initialPagesAreReadAtConnect()
{
    m_sim->clearRequests();
    QVERIFY2(m_fixture->initializeWindow(), qPrintable(m_fixture->errorText()));

    // "Device Information", "General" with the phase selection block of "6.08",
    // "Independent Wiring" of "6.13", then the four data-log setting pages.
    const QVector<SimRequest> initial =
        holdingReads({{0xF000, 9}, {0xF009, 24}, {0xF040, 16}, {0xF050, 16}, {0xF090, 5}, {0xF1F0, 1}})
        + holdingReads({{0x0FFD, 62}, {0x10F4, 4}, {0x1680, 6}})
        + holdingReads({{0x142F, 1}, {0x1009, 1}, {0x1022, 2}, {0x1430, 9}, {0x1439, 1}})
        + holdingReads({{0x1100, 119}, {0x11B2, 8}, {0x11C0, 119}, {0x1272, 8}, {0x1280, 119}, {0x1332, 8}})
        + holdingReads({{0x1500, 119}, {0x15B2, 8}});
    QVERIFY(waitUntil([&]() { return m_sim->requests().size() >= initial.size(); }, 10000));
    QCOMPARE(describeRequests(m_sim->requests().mid(0, initial.size())), describeRequests(initial));
    QCOMPARE(m_window->currentPageName(), QStringLiteral("Real-Time Metering"));

    // The values of those pages reached the meter: the phase selection of
    // "General" and the wiring state of "Independent Wiring".
    QVERIFY(!m_meter->values().value(vxId("IA_PHASE")).isNull());
    QCOMPARE(m_meter->values().value(vxId("INDEPENDENT_ENABLE")).toInt(), 1);

    // The "6.15" menu, independent wiring on: both entries, the readings with
    // "Independent Wiring Max/Min" fifth.
    QVERIFY(treeEntries(tree("setting_tree")).contains("Independent Wiring"));
    QCOMPARE(treeEntries(tree("reading_tree")).filter("Independent Wiring"), QStringList{wiringReading});
}

void TestVantrelXPatchReads::maxMinReadsItsRecordBlocks()
{
    const QVector<SimRequest> expected = holdingReads(
        {{0x5000, 88}, {0x5058, 88}, {0x50B0, 88}, {0x5108, 88}, {0x5160, 72}});
    QCOMPARE(describeRequests(requestsOfOpening("reading_tree", "Max/Min", expected.size())),
             describeRequests(expected));

    // The record is shown as read, without primary-ratio scaling.
    auto *table = m_window->pageWidget()->findChild<QTableView *>(QStringLiteral("mainTable"));
    QVERIFY(table && table->model());
    QVERIFY(waitUntil([&]() { return !table->model()->index(0, 1).data().toString().isEmpty(); }, 5000));
    QCOMPARE(table->model()->rowCount(), 28);
    QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("Volts AN"));
    QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("230.500 V"));
}

void TestVantrelXPatchReads::independentWiringMaxMinReadsItsBlocks()
{
    const QVector<SimRequest> expected = holdingReads({{0x1430, 9},
                                                       {0x5000, 88},
                                                       {0x5058, 88},
                                                       {0x50B0, 88},
                                                       {0x5108, 88},
                                                       {0x5160, 72},
                                                       {0x52E0, 88},
                                                       {0x5338, 88},
                                                       {0x5390, 88},
                                                       {0x53E8, 88},
                                                       {0x5440, 88},
                                                       {0x5498, 88},
                                                       {0x54F0, 88}});
    QCOMPARE(describeRequests(requestsOfOpening("reading_tree", "Independent Wiring Max/Min", expected.size())),
             describeRequests(expected));

    auto *table = m_window->pageWidget()->findChild<QTableView *>(QStringLiteral("mainTable"));
    QVERIFY(table && table->model());
    QCOMPARE(table->model()->rowCount(), 62);
    QCOMPARE(table->model()->index(10, 0).data().toString(), QStringLiteral("Input Channel 4 Current"));
    // The wiring settings stand in the status area under "Setting".
    auto *status = m_window->pageWidget()->findChild<QLabel *>(QStringLiteral("statusLabel"));
    QVERIFY(status);
    QCOMPARE(status->text(), QStringLiteral("Setting"));
}

// The cells of "Independent Wiring System" without a quantity hold kind-28
// placeholders: no read covers them, and they show "N / A".
void TestVantrelXPatchReads::placeholderCellsShowNotAvailable()
{
    const QVector<SimRequest> expected = holdingReads({{0x1430, 9}, {0x4000, 18}});
    QCOMPARE(describeRequests(requestsOfOpening("reading_tree", "Independent Wiring System", expected.size())),
             describeRequests(expected));
    auto *table = m_window->pageWidget()->findChild<QTableView *>(QStringLiteral("mainTable"));
    QVERIFY(table && table->model());
    QCOMPARE(table->model()->rowCount(), 3);
    QCOMPARE(table->model()->index(2, 0).data().toString(), QStringLiteral("Frequency"));
    for (int column = 1; column <= 3; ++column)
        QCOMPARE(table->model()->index(2, column).data().toString(), QStringLiteral("N / A"));
    QVERIFY(table->model()->index(2, 4).data().toString().endsWith(QLatin1String("Hz")));
}

// After a page's first read the reading entry is removed while the meter
// reports independent wiring off, inserted again as the second entry while it
// is on, and both entries go while the meter cannot wire independently; the
// setting entry is never inserted again.
void TestVantrelXPatchReads::readingEntryFollowsTheWiringMode()
{
    const auto wiringEntries = [this]() {
        return treeEntries(tree("setting_tree")).filter("Independent Wiring")
            + treeEntries(tree("reading_tree")).filter("Independent Wiring");
    };
    const auto readWiringState = [this]() {
        // Another page first, so that the setting page is opened and read afresh.
        return !requestsOfOpening("setting_tree", "General", 3).isEmpty()
            && !requestsOfOpening("setting_tree", "Independent Wiring", 5).isEmpty();
    };

    QVERIFY(setValue("INDEPENDENT_ENABLE", 0));
    QVERIFY(readWiringState());
    QCOMPARE(wiringEntries(), QStringList{"Independent Wiring"});

    QVERIFY(setValue("INDEPENDENT_ENABLE", 1));
    QVERIFY(readWiringState());
    QCOMPARE(wiringEntries(), (QStringList{"Independent Wiring", wiringReading}));
    QCOMPARE(treeEntries(tree("reading_tree")).indexOf(wiringReading), 1);
    QVERIFY(m_fixture->openTreePage("reading_tree", "Independent Wiring Max/Min"));

    QVERIFY(setValue("IN_CALIB_FLAG", 0));
    QVERIFY(readWiringState());
    QCOMPARE(wiringEntries(), QStringList());
    QVERIFY(setValue("IN_CALIB_FLAG", 1));
    QVERIFY(!requestsOfOpening("reading_tree", "Max/Min", 5).isEmpty());
    m_window->generatePage(QStringLiteral("Independent Wiring"), false);
    QVERIFY(m_fixture->waitUntilIdle(10000));
    QTest::qWait(200);
    QCOMPARE(wiringEntries(), QStringList{wiringReading});
}

QTEST_MAIN(TestVantrelXPatchReads)
#include "tst_vantrelxpatchreads.moc"
