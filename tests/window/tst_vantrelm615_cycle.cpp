/*
 * Drives one scenario through a meter window twice, once per transport, and checks both what the
 * window shows and the exact register requests that reached the simulated meter. connectMeter
 * builds a fresh fixture, presets the meter's registers and keeps pointers to the simulator,
 * worker and window, which the later steps share. A step typically notes the length of the
 * simulator's request log as a mark, acts on a page, then compares the requests logged after that
 * mark. The steps depend on their order: the data-log reading, for instance, expects the field
 * list that the preceding data-log update wrote.
 */
#include "comm/RequestWorker.h"
#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#include "pages/CommonOrganizer.h"
#include "support/MessageBoxAnswers.h"
#include "support/MeterWindowFixture.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "view/ViewUpdater.h"
#include "support/SelectionPageActions.h"
#include "window/ViewWindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

#include <cmath>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using K = VantrelMV4ModbusDefs;

// Splits a float into two registers, high word first, as the simulated meter is given it. For
// example 230.5f has the bits 0x43668000 and becomes {0x4366, 0x8000}.
QVector<quint16> floatWords(float value)
{
    // Copying the bytes gives the bit pattern without breaking the aliasing rules, as reading the
    // float through an integer pointer would. It relies on float being 32 bits wide.
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return {quint16(bits >> 16), quint16(bits & 0xFFFF)};
}

// The reads follow on without a gap: 0x5000 + 88 is 0x5058, and the last one ends at 0x51A7, 424
// registers in total. Both Max/Min steps compare against this list, so a change here affects both.
const QVector<SimRequest> maxMinBlocks = {
    {3, 0x5000, 88, {}}, {3, 0x5058, 88, {}}, {3, 0x50B0, 88, {}}, {3, 0x5108, 88, {}}, {3, 0x5160, 72, {}}};

} // namespace

// A VantrelM meter with firmware "6.15" against the simulated meter, over Modbus
// TCP and RTU: connect and the initial pages, the Max/Min and Independent Wiring
// Max/Min reads, a Custom Read update and a data-log update with their
// read-back, a data-log read, and the CSV files of both.
class TestVantrelM615Cycle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this after each data row, also after a failed one, so the next transport
    // starts without the previous fixture.
    void cleanup();
    void workCycle_data();
    void workCycle();

private:
    void connectMeter(bool rtu);
    void screenshot(const QString &name);
    // Takes the mark from before the read button was pressed, because it looks up the pointer
    // writes made since then.
    void verifyDataLogRows(const QStandardItemModel *model, int mark);
    // The steps of the work cycle, in order, the screenshots and CSV files named with
    // the prefix.
    void verifyInitialPages();
    void readMaxMin(const QString &prefix);
    void readIndependentMaxMin(const QString &prefix);
    void updateCustomRead(const QString &prefix);
    void updateDataLog1(const QString &prefix);
    void readDataLog1(const QString &prefix);

    // Declared before the fixture, which is constructed with a reference to it. Members are
    // destroyed in reverse order, so the fixture goes first.
    std::unique_ptr<TestWorkFolder> folder;
    std::unique_ptr<MeterWindowFixture> meter;
    // This pointer and the next two are obtained from the fixture in connectMeter and cleared in
    // cleanup; they are null between rows.
    SimulatedMeter *sim = nullptr;
    RequestWorker *worker = nullptr;
    ExportingViewWindow *window = nullptr;
    MessageBoxAnswerer answerer;
    // Number of requests already logged just before the window was initialised; verifyInitialPages
    // looks at what came after.
    int initialMark = 0;
};

void TestVantrelM615Cycle::initTestCase()
{
    // One folder serves both rows, which is why the steps put a transport prefix in their file
    // names. It must exist before connectMeter, which dereferences it.
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
    // Every question is answered with yes, every warning closed.
    answerer.start();
}

void TestVantrelM615Cycle::cleanup()
{
    // The borrowed pointers are cleared before the fixture they came from is destroyed, so none is
    // left dangling for the next row.
    window = nullptr;
    worker = nullptr;
    sim = nullptr;
    meter.reset();
}

void TestVantrelM615Cycle::screenshot(const QString &name)
{
    // mkpath also creates missing parent folders and succeeds if the folder already exists. A name
    // of "tcp-max-min" ends up as "vantrelm615-tcp-max-min.png" in it.
    QDir().mkpath(QStringLiteral(QV_ARTIFACT_DIR));
    window->grab().save(QStringLiteral(QV_ARTIFACT_DIR) + QStringLiteral("/vantrelm615-") + name
                        + QStringLiteral(".png"));
}

// The order matters: the simulator exists once startMeter has run, its registers are then preset,
// and after that the program connects and initialises its window. Registers set later would come
// too late for the initial reads that verifyInitialPages checks.
void TestVantrelM615Cycle::connectMeter(bool rtu)
{
    MeterWindowFixture::Options o;
    o.family = 1;
    o.firmware = QStringLiteral("6.15");
    o.serial = QStringLiteral("SIMM000615");
    o.rtu = rtu;
    o.comNumber = 8;
    o.windowSize = QSize(1280, 800);
    meter.reset(new MeterWindowFixture(*folder, o));
    QVERIFY2(meter->startMeter(), qPrintable(meter->errorText()));
    sim = meter->sim();

    // Data logs 1 and 4 record the frequency, a two-register value; logs 2 and
    // 3 record nothing. Ten sectors each.
    QVERIFY(sim->setRegisters(0x1100, QVector<quint16>{0x020A, 15, 0x4000, 0x4001} + QVector<quint16>(112, 0)));
    // The high byte is 0 here where logs 1 and 4 have 2, the number of registers recorded; the low
    // byte 0x0A is the ten sectors. Two words plus 114 zeros fill the same 116 registers as for
    // log 1.
    QVERIFY(sim->setRegisters(0x11C0, QVector<quint16>{0x000A, 15} + QVector<quint16>(114, 0)));
    QVERIFY(sim->setRegisters(0x1280, QVector<quint16>{0x000A, 15} + QVector<quint16>(114, 0)));
    QVERIFY(sim->setRegisters(0x1500, QVector<quint16>{0x020A, 15, 0x4000, 0x4001} + QVector<quint16>(36, 0)));
    QVERIFY(sim->setRegisters(0x6B00, QVector<quint16>(33, 0)));
    // Independent wiring on: calibrated input channel, boot loader "V1.607".
    QVERIFY(sim->setRegisters(0x142F, {1}));                            // INDEPENDENT_ENABLE
    QVERIFY(sim->setRegisters(0x1439, {1}));                            // IN_CALIB_FLAG
    // Two ASCII characters per register, high byte first: 0x5631 is "V1", 0x2E36 is ".6" and
    // 0x3037 is "07".
    QVERIFY(sim->setRegisters(0xF090, {0x5631, 0x2E36, 0x3037, 0, 0})); // BOOT_VERSION

    QVERIFY2(meter->connectMeter(), qPrintable(meter->errorText()));
    worker = meter->worker();
    QVERIFY2(meter->openWindow(new ExportingViewWindow), qPrintable(meter->errorText()));
    window = meter->window<ExportingViewWindow>();
    QVERIFY(window);
    // Taken after the window is opened but before it is initialised, so the setting pages' initial
    // reads fall behind the mark.
    initialMark = sim->requests().size();
    QVERIFY2(meter->initializeWindow(), qPrintable(meter->errorText()));
}

// Each of the three Data Log 1 rows is the record the meter serves at its offset: the
// pointer written for it since mark (log and status words, then the offset), its time
// stamp and every field as the meter holds it, a float with three decimals.
void TestVantrelM615Cycle::verifyDataLogRows(const QStandardItemModel *model, int mark)
{
    // The size check that follows protects the at(0) to at(2) accesses: QCOMPARE leaves the
    // function when it fails.
    const QVector<SimRequest> pointers = sim->writesSince(mark, 0x6000);
    QCOMPARE(pointers.size(), 3);
    // The logged data is hexadecimal text with four digits per register, so characters 0 to 3 are
    // the first word and 4 to 7 the second. Both are taken from the first pointer, and the loop
    // then requires the same two words in the other pointers.
    const QVector<quint16> head{quint16(pointers.at(0).data.mid(0, 4).toUInt(nullptr, 16)),
                                quint16(pointers.at(0).data.mid(4, 4).toUInt(nullptr, 16))};
    for (int r = 0; r < 3; ++r) {
        // The offset counts from zero while the table numbers its rows from one: the row shown as
        // "3" belongs to the pointer ending in 0, 2.
        const QVector<quint16> pointer = head + QVector<quint16>{0, quint16(r)};
        QCOMPARE(pointers.at(r).data, hexWords({head[0], head[1], 0, r}));
        const QVector<QVariant> served = meter->servedLogFields(K::LOG123_READ_ALL, pointer, K::LOG123_READ_WINDOW,
                                                                {K::LOG1_FIRST_TIME, K::FREQ_1S, K::THD_V1_3S}, 2);
        QCOMPARE(served.size(), 3);
        for (int f = 0; f < 3; ++f) {
            // Compared as int because QMetaType::Float has no counterpart in the QVariant::Type
            // enumeration that type() returns.
            const bool number = int(served[f].type()) == QMetaType::Float || int(served[f].type()) == QMetaType::Double;
            const QString expected = number ? QString::number(served[f].toFloat(), 'f', 3) : served[f].toString();
            // Table column 0 holds the record number, so field f stands in column f + 1. An empty
            // expected text is rejected, since an empty cell would otherwise match it.
            QVERIFY2(!expected.isEmpty() && model->item(r, f + 1)->text() == expected,
                     qPrintable(QStringLiteral("record %1, column %2: \"%3\", the meter served \"%4\"")
                                    .arg(r + 1)
                                    .arg(f + 1)
                                    .arg(model->item(r, f + 1)->text(), expected)));
        }
    }
}

// The rows have to supply a bool column named "rtu", which workCycle fetches.
void TestVantrelM615Cycle::workCycle_data() { MeterWindowFixture::addTransportRows(); }

void TestVantrelM615Cycle::workCycle()
{
    QFETCH(bool, rtu);
    connectMeter(rtu);
    // A failed QVERIFY or QCOMPARE returns from the helper it stands in, not from its caller.
    // Without this question the cycle would go on with pointers that may still be null.
    if (QTest::currentTestFailed())
        return;
    const QString prefix = QString::fromLatin1(rtu ? "rtu-" : "tcp-");
    verifyInitialPages();
    if (QTest::currentTestFailed())
        return;
    for (const auto step : {&TestVantrelM615Cycle::readMaxMin, &TestVantrelM615Cycle::readIndependentMaxMin,
                            &TestVantrelM615Cycle::updateCustomRead, &TestVantrelM615Cycle::updateDataLog1,
                            &TestVantrelM615Cycle::readDataLog1}) {
        (this->*step)(prefix);
        // Stops at the first failed step, because the following ones build on the window and meter
        // state it should have left.
        if (QTest::currentTestFailed())
            return;
    }
}

// Connect: the "6.15" model, and the initial pages read one after the other, the four
// data-log setting pages with their built-in blocks.
void TestVantrelM615Cycle::verifyInitialPages()
{
    const CommonOrganizer *organizer = window->pageOrganizer();
    QVERIFY(organizer);
    const QVector<NavigationEntry> menu = organizer->getMenuListUnfiltered();
    QCOMPARE(menu.size(), 24);
    QCOMPARE(menu.at(12).pages.last(), QStringLiteral("Independent Wiring Max/Min"));
    // The reading tree shows the group with its fifth page.
    auto *tree = window->findChild<QTreeView *>(QStringLiteral("reading_tree"));
    QVERIFY(tree && tree->model());
    QStringList wiringPages;
    // If the group is missing from the tree, the list stays empty and the comparison after the
    // loop fails.
    for (int row = 0; row < tree->model()->rowCount(); ++row) {
        const QModelIndex entry = tree->model()->index(row, 0);
        if (entry.data().toString() != QLatin1String("Independent Wiring Reading"))
            continue;
        for (int child = 0; child < tree->model()->rowCount(entry); ++child)
            wiringPages << tree->model()->index(child, 0, entry).data().toString();
    }
    QCOMPARE(wiringPages,
             (QStringList{"Independent Wiring System", "Independent Wiring Real-Time", "Independent Wiring Demand",
                          "Independent Wiring Energy", "Independent Wiring Max/Min"}));
    const QVector<SimRequest> initial = sim->requestsSince(initialMark);
    // Each search starts just behind the previous match, so the blocks must appear in this order,
    // though other requests may lie between them. A missing block gives -1, which is not greater
    // than at, even for the first block, where at is still -1.
    int at = -1;
    for (const SimRequest &block :
         {SimRequest{3, 0x1100, 119, {}}, SimRequest{3, 0x11B2, 8, {}}, SimRequest{3, 0x11C0, 119, {}},
          SimRequest{3, 0x1272, 8, {}}, SimRequest{3, 0x1280, 119, {}}, SimRequest{3, 0x1332, 8, {}},
          SimRequest{3, 0x1500, 119, {}}, SimRequest{3, 0x15B2, 8, {}}}) {
        const int next = initial.indexOf(block, at + 1);
        QVERIFY2(next > at, qPrintable(QStringLiteral("initial read of %1").arg(block.address, 0, 16)));
        at = next;
    }
    // Their first reads set the data-log field lists.
    const QVector<LogParameterList> fields = window->viewUpdater()->restrictionValues().logParameters;
    // The list is indexed from zero, so at(0) is Data Log 1 and at(3) is Data Log 4. The size
    // check keeps these accesses in range.
    QVERIFY(fields.size() >= 4);
    QCOMPARE(fields.at(0), (LogParameterList{{K::FREQ_1S, QStringLiteral("Frequency [Hz]")}}));
    QVERIFY(fields.at(1).isEmpty());
    // The one frequency parameter set for log 4 yields three fields, average, maximum and minimum,
    // where log 1 has a single one.
    QCOMPARE(fields.at(3),
             (LogParameterList{{K::FREQ_1S, QStringLiteral("Frequency (Avg) [Hz]")},
                               {K::FREQ_1S, QStringLiteral("Frequency (Max) [Hz]")},
                               {K::FREQ_1S, QStringLiteral("Frequency (Min) [Hz]")}}));
}

// Max/Min: the five blocks from 0x5000, the cells as decoded.
void TestVantrelM615Cycle::readMaxMin(const QString &prefix)
{
    // Eight registers: two for the float and six for the time stamp, year to second. They reappear
    // in the first row as "230.500 V" and "23-05-12 14:30:05".
    QVERIFY(sim->setRegisters(0x5000, floatWords(230.5f) + QVector<quint16>{23, 5, 12, 14, 30, 5}));
    int mark = sim->requests().size();
    QVERIFY2(meter->openPage(QStringLiteral("Max/Min")), qPrintable(meter->errorText()));
    // Just the first five requests are compared, as the page reads periodically and more may
    // already have been logged. If fewer arrived, mid returns a shorter list and the comparison
    // fails.
    QCOMPARE(sim->requestsSince(mark).mid(0, 5), maxMinBlocks);
    auto *model = window->pageWidget()->findChild<QStandardItemModel *>(QStringLiteral("mainModel"));
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 28);
    QCOMPARE(model->columnCount(), 5);
    QCOMPARE(model->item(0, 0)->text(), QStringLiteral("Volts AN"));
    // The row labels can be there before the values are, so the cell is polled, with a null check
    // for an item not yet created.
    QVERIFY(waitUntil([&]() { return model->item(0, 1) && model->item(0, 1)->text() == QStringLiteral("230.500 V"); },
                      5000));
    QCOMPARE(model->item(0, 2)->text(), QStringLiteral("23-05-12 14:30:05"));
    QCOMPARE(model->item(27, 0)->text(), QStringLiteral("I C (Demand)"));
    QVERIFY(!model->item(27, 1)->text().isEmpty());
    // The last row has a maximum but no minimum; either a missing item or an empty text is
    // accepted.
    QVERIFY(!model->item(27, 3) || model->item(27, 3)->text().isEmpty());
    QVERIFY(!window->pageWidget()->findChild<QLabel *>(QStringLiteral("statusLabel")));
    screenshot(prefix + QStringLiteral("max-min"));
    QByteArray csv;
    QVERIFY2(meter->savePageTable(prefix + QStringLiteral("max-min.csv"), &csv), qPrintable(meter->errorText()));
    // The trailing line break is trimmed first, otherwise split would add an empty last entry.
    // That leaves 28 table rows and the header, 29 lines.
    const QList<QByteArray> lines = csv.trimmed().split('\n');
    QCOMPARE(lines.size(), 29);
    QCOMPARE(lines.first(), QByteArray("Channel,Maximum,Time Stamp,Minimum,Time Stamp,"));
    QVERIFY(lines.at(1).startsWith("Volts AN,230.500 V,23-05-12 14:30:05,"));
    // A comma follows each cell, so the comma after the maximum's time stamp and those of the two
    // empty minimum cells make up the ending ",,,".
    QVERIFY2(lines.last().startsWith("I C (Demand),") && lines.last().endsWith(",,,"), lines.last().constData());
}

// Independent Wiring Max/Min: 14 requests, the demand minima block twice. Max/Min's
// periodic read may have begun while its table was saved: let it end before counting.
void TestVantrelM615Cycle::readIndependentMaxMin(const QString &prefix)
{
    QVERIFY2(meter->quietPage(), qPrintable(meter->errorText()));
    const int mark = sim->requests().size();
    QVERIFY2(meter->openPage(QStringLiteral("Independent Wiring Max/Min")), qPrintable(meter->errorText()));
    // One block at 0x1430, the five blocks shared with Max/Min and eight more give the 14
    // requests. The last entry repeats 0x5498 on purpose.
    const QVector<SimRequest> wiringBlocks = QVector<SimRequest>{{3, 0x1430, 9, {}}} + maxMinBlocks
        + QVector<SimRequest>{{3, 0x52E0, 88, {}}, {3, 0x5338, 88, {}}, {3, 0x5390, 88, {}}, {3, 0x53E8, 88, {}},
                              {3, 0x5440, 88, {}}, {3, 0x5498, 88, {}}, {3, 0x54F0, 88, {}}, {3, 0x5498, 88, {}}};
    QCOMPARE(sim->requestsSince(mark).mid(0, 14), wiringBlocks);
    auto *model = window->pageWidget()->findChild<QStandardItemModel *>(QStringLiteral("mainModel"));
    QCOMPARE(model->rowCount(), 62);
    QCOMPARE(model->item(61, 0)->text(), QStringLiteral("Input Channel 4 Current THD"));
    // The Max/Min page was checked to have no such label; here it must exist and is tested before
    // its text is read.
    auto *status = window->pageWidget()->findChild<QLabel *>(QStringLiteral("statusLabel"));
    QVERIFY(status);
    QCOMPARE(status->text(), QStringLiteral("Setting"));
    screenshot(prefix + QStringLiteral("independent-max-min"));
}

// Custom Read: one write of the 33 registers, then the read-back.
void TestVantrelM615Cycle::updateCustomRead(const QString &prefix)
{
    QVERIFY2(meter->openPage(QStringLiteral("Custom Read"), false), qPrintable(meter->errorText()));
    QWidget *page = window->pageWidget();
    QCOMPARE(page->findChild<QComboBox *>(QStringLiteral("selectBox"))->count(), 15);
    chooseSelectionRows(page, 0, {0}); // FREQ_1S
    chooseSelectionRows(page, 5, {0}); // THD_V1_3S
    // The mark is taken and the old reports are cleared before the click, so that neither earlier
    // requests nor an earlier report can pass for the result of this update.
    const int mark = sim->requests().size();
    meter->clearReports();
    page->findChild<QPushButton *>(QStringLiteral("updateButton"))->click();
    QVERIFY(waitUntil([this]() { return meter->reports().contains(int(ViewUpdate) * 100); }, 15000));
    const QVector<SimRequest> since = sim->requestsSince(mark);
    const QVector<SimRequest> writes = sim->writesSince(mark);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first(), (SimRequest{16, 0x6B00, 33, {}}));
    // The data is compared separately, as the request above is written with empty data. After the
    // first word come the register addresses: two for the frequency and one for THD V1, which is
    // the 3 expected in the used-value label below.
    QCOMPARE(writes.first().data, hexWords({6, 0x4000, 0x4001, 0x405A}, 33));
    // The entry right after the write must be the read of the same 33 registers, with no other
    // request between them.
    QCOMPARE(since.at(since.indexOf(writes.first()) + 1), (SimRequest{3, 0x6B00, 33, {}}));
    QVERIFY(
        waitUntil([this]() { return meter->reports().contains(int(ViewRead) * 100) && window->isBusy() == 0; }, 10000));
    // The page is fetched again rather than reusing the earlier pointer, so the checks look at the
    // widget the window holds after the read-back.
    page = window->pageWidget();
    QVERIFY(waitUntil([page]() { return chosenSelectionIds(page) == QVector<int>{K::FREQ_1S, K::THD_V1_3S}; }, 5000));
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("usedValueLabel"))->text(), QStringLiteral("3"));
    screenshot(prefix + QStringLiteral("custom-read"));
}

// Data Log 1: the first block of 116 registers, then the second of 7.
void TestVantrelM615Cycle::updateDataLog1(const QString &prefix)
{
    QVERIFY2(meter->openPage(QStringLiteral("Data Log 1"), false), qPrintable(meter->errorText()));
    QWidget *page = window->pageWidget();
    // The frequency already set in the meter must show as chosen before THD V1 is added, because
    // the write checked below has to contain both.
    QVERIFY(waitUntil([page]() { return chosenSelectionIds(page) == QVector<int>{K::FREQ_1S}; }, 5000));
    chooseSelectionRows(page, 3, {0}); // THD_V1_3S
    const int mark = sim->requests().size();
    meter->clearReports();
    page->findChild<QPushButton *>(QStringLiteral("updateButton"))->click();
    QVERIFY(waitUntil([this]() { return meter->reports().contains(int(ViewUpdate) * 100); }, 20000));
    const QVector<SimRequest> since = sim->requestsSince(mark);
    const QVector<SimRequest> writes = sim->writesSince(mark);
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes.at(0), (SimRequest{16, 0x1100, 116, {}}));
    // The first word goes from 0x020A to 0x030A: two registers of frequency plus one of THD V1
    // make three in the high byte, and the ten sectors in the low byte stay as they were.
    QCOMPARE(writes.at(0).data, hexWords({0x030A, 15, 0x4000, 0x4001, 0x405A}, 116));
    QCOMPARE(writes.at(1), (SimRequest{16, 0x11B2, 7, {}}));
    // Together these two checks fix the sequence as write, read-back, write, read-back, rather
    // than both writes first.
    QCOMPARE(since.at(since.indexOf(writes.at(0)) + 1), (SimRequest{3, 0x1100, 116, {}}));
    QCOMPARE(since.at(since.indexOf(writes.at(1)) + 1), (SimRequest{3, 0x11B2, 7, {}}));
    QVERIFY(
        waitUntil([this]() { return meter->reports().contains(int(ViewRead) * 100) && window->isBusy() == 0; }, 10000));
    page = window->pageWidget();
    QVERIFY(waitUntil([page]() { return chosenSelectionIds(page) == QVector<int>{K::FREQ_1S, K::THD_V1_3S}; }, 5000));
    // The update must also renew the program's own field list for log 1; the reading page's column
    // headers are expected to match it.
    QCOMPARE(window->viewUpdater()->restrictionValues().logParameters.at(0),
             (LogParameterList{{K::FREQ_1S, QStringLiteral("Frequency [Hz]")},
                               {K::THD_V1_3S, QStringLiteral("THD Volts AN/AB [%]")}}));
    screenshot(prefix + QStringLiteral("data-log-1"));
}

// Data Log 1 Reading: three records under the new field list, and their CSV.
void TestVantrelM615Cycle::readDataLog1(const QString &prefix)
{
    // Set before the page is opened, so that the three records expected in the table are what the
    // meter reports as used.
    QVERIFY(sim->setRegisters(0x6102, {0, 3})); // LOG1_USED_RECORD
    QVERIFY2(meter->openPage(QStringLiteral("Data Log 1 Reading")), qPrintable(meter->errorText()));
    auto *model = window->pageWidget()->findChild<QStandardItemModel *>(QStringLiteral("mainModel"));
    QVERIFY(model);
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"No.", "TimeStamp", "Frequency [Hz]", "THD Volts AN/AB [%]"}));
    window->pageWidget()->findChild<QComboBox *>(QStringLiteral("readCombo"))->setCurrentIndex(0);
    const int mark = sim->requests().size();
    window->pageWidget()->findChild<QPushButton *>(QStringLiteral("readButton"))->click();
    QVERIFY(waitUntil([&]() { return model->rowCount() == 3; }, 10000));
    // The third row can appear while the worker is still busy. Waiting for it to finish lets the
    // request log settle before it is copied.
    QVERIFY(waitUntil([this]() { return !worker->isAnyTaskBusy(); }, 10000));
    // Each record: its number into the pointer, then the record window.
    const QVector<SimRequest> since = sim->requestsSince(mark);
    const QVector<SimRequest> writes = sim->writesSince(mark);
    QVERIFY(!writes.isEmpty());
    for (const SimRequest &w : writes)
        QCOMPARE(since.at(since.indexOf(w) + 1).functionCode, 3);
    // Each row its own record, a logging interval (15 minutes, as connectMeter set it)
    // after the one before: the new field list started the log anew, on a quarter hour of
    // the device clock, which runs from 14:00. Each column its own parameter as the
    // network had it: the frequency near 50 Hz, THD V1 near the 2.18 % it reads now (a
    // one-register value in hundredths).
    const QDateTime first = QDateTime::fromString(model->item(0, 1)->text(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(first >= QDateTime(QDate(2023, 7, 18), QTime(14, 0)) && first.time().minute() % 15 == 0
                 && first.time().second() == 0,
             qPrintable(model->item(0, 1)->text()));
    // With a first record at 14:15:00, for example, the next two rows must read 14:30:00 and
    // 14:45:00.
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(model->item(r, 0)->text(), QString::number(r + 1));
        QCOMPARE(model->item(r, 1)->text(), first.addSecs(15 * 60 * r).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        const double hertz = model->item(r, 2)->text().toDouble();
        QVERIFY2(std::fabs(hertz - 50.0) <= 0.1, qPrintable(model->item(r, 2)->text()));
        const double thd = model->item(r, 3)->text().toDouble();
        // Three percent of 2.18 is about 0.065, so roughly 2.115 to 2.245 is accepted; a value
        // scaled wrongly by ten or a hundred falls far outside.
        QVERIFY2(std::fabs(thd - 2.18) <= 0.03 * 2.18, qPrintable(model->item(r, 3)->text()));
    }
    // The checks above accept a range of values; this one compares the cell texts exactly with the
    // fields served for the same records, using the mark from before the click.
    verifyDataLogRows(model, mark);
    if (QTest::currentTestFailed())
        return;
    screenshot(prefix + QStringLiteral("data-log-1-reading"));
    QByteArray csv;
    QVERIFY2(meter->savePageTable(prefix + QStringLiteral("data-log-1.csv"), &csv), qPrintable(meter->errorText()));
    // The header line and three records.
    QCOMPARE(csv.trimmed().split('\n').size(), 4);
}

// Because the Q_OBJECT class is declared in a .cpp file, the moc output has to be included at its
// end for the class's meta-object code to be compiled.
QTEST_MAIN(TestVantrelM615Cycle)
#include "tst_vantrelm615_cycle.moc"
