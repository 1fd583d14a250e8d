/*
 * Builds a complete meter connection for a test: a simulated meter, the worker that talks to it
 * and a window fed by that worker. The four start steps depend on each other's results, so each
 * checks that the one before has run: the simulator gives the port or device, the connection gives
 * the key and result, and the window is initialized with that result. Afterwards the page methods
 * drive the window and wait on two signs, the idle state of window and worker and the list
 * m_reports, which the worker's finished signal fills. The functions at the end compute what a
 * page should show, or find its parts.
 */
#include "support/MeterWindowFixture.h"

#include "comm/RequestWorker.h"
#include "comm/TableFileWriter.h"
#include "comm/Translator.h"
#include "config/AppSetting.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "meter/RegisterKeys.h"
#include "pages/CommonOrganizer.h"
#include "support/PtyPair.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "window/FileGenerator.h"
#include "window/ViewWindow.h"
#include "window/WorkerWiring.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

// The wait runs the event loop in slices of 20 ms, so timers and queued signals are still
// delivered. The condition is tested once more after the time is up, so one that came true during
// the last slice counts. It is called repeatedly and must bear that.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QTest::qWait(20);
    return done();
}

void MeterWindowFixture::addTransportRows()
{
    QTest::addColumn<bool>("rtu");
    QTest::newRow("tcp") << false;
    QTest::newRow("rtu") << true;
}

// The folder is kept by reference and must outlive the fixture.
MeterWindowFixture::MeterWindowFixture(const TestWorkFolder &folder, const Options &options)
    : m_folder(folder), m_options(options)
{
    // As the program does at start-up: the worker runs the window's CSV writer.
    RequestWorker::setTableFileWriter(tableFileWriterFor<FileGenerator>());
}

// The periodic read is stopped first, or new reads could keep the worker busy. The wait is limited
// to 10 s, after which the teardown goes on regardless. The window goes before the worker it is
// wired to, and the simulator before the pty pair whose device it uses.
MeterWindowFixture::~MeterWindowFixture()
{
    if (m_window) {
        m_window->stopPeriodicRead();
        waitUntil([this]() { return !m_worker->isAnyTaskBusy(); }, 10000);
        delete m_window;
    }
    m_worker.reset();
    m_sim.reset();
    m_pty.reset();
}

// Returns false so that a failing step can store its reason and leave in one statement.
bool MeterWindowFixture::fail(const QString &text)
{
    m_error = text;
    return false;
}

// The first step that fails ends the chain, and its text stays in errorText().
bool MeterWindowFixture::start(ViewWindow *window)
{
    return startMeter() && connectMeter() && openWindow(window) && initializeWindow();
}

bool MeterWindowFixture::startMeter()
{
    SimulatedMeter::Options o;
    o.family = m_options.family;
    o.firmware = m_options.firmware;
    o.serial = m_options.serial;
    o.modelCode = m_options.modelCode;
    // The pty pair must be running before the simulator is created, because the simulator's
    // options take the device name from it.
    if (m_options.rtu) {
        m_pty.reset(new PtyPair(m_folder.portsFolder(), m_options.comNumber));
        if (!m_pty->start())
            return fail(QStringLiteral("pty pair: ") + m_pty->errorText());
        o.rtuDevice = m_pty->meterDevice();
        o.baudRate = m_options.baudRate;
    }
    m_sim.reset(new SimulatedMeter(o));
    if (!m_sim->start())
        return fail(QStringLiteral("simulated meter: ") + m_sim->errorText());
    return true;
}

// The simulator must already run, since over TCP its port goes into the setting. The setting is
// stored before the worker is created and told to connect.
bool MeterWindowFixture::connectMeter()
{
    if (!m_sim)
        return fail(QStringLiteral("connectMeter() before startMeter()"));
    IniSetting setting;
    setting.commonSetting.meterModel = m_options.family;
    setting.modbusCommonSetting.timeout = m_options.timeoutMs;
    setting.modbusCommonSetting.scanRate = m_options.scanRateMs;
    if (m_options.rtu) {
        setting.commonSetting.connectWay = 0;
        setting.modbusRTUSetting = {m_options.comNumber, 1, m_options.baudRate, 0};
    } else {
        setting.commonSetting.connectWay = 1;
        setting.modbusTCPSetting = {QStringLiteral("127.0.0.1"), 1, int(m_sim->tcpPort())};
    }
    AppSetting::instance()->setLastSetting(setting);
    m_worker.reset(new RequestWorker);
    m_worker->connectMeterStart();
    // The fixture follows a single key, so any other number of meters is an error here rather than
    // a confusing failure later.
    if (m_worker->meterKeys().size() != 1)
        return fail(QStringLiteral("the worker holds %1 meters, not one").arg(m_worker->meterKeys().size()));
    m_key = m_worker->meterKeys().first();
    if (!waitUntil([this]() { return !m_worker->isTaskRunning(m_key); }, 20000))
        return fail(QStringLiteral("the connect task of %1 did not end").arg(m_key));
    // The result is kept because initializeWindow() hands it to the window; a value other than 0
    // ends the start here.
    m_result = m_worker->connectResult(m_key);
    if (m_result.result != 0)
        return fail(QStringLiteral("connecting %1 failed: %2").arg(m_key).arg(m_result.result));
    return true;
}

bool MeterWindowFixture::openWindow(ViewWindow *window)
{
    // Ownership is taken before the checks, so a window passed in is deleted when one of them
    // fails. It passes to m_window only after both have succeeded, and the destructor deletes it
    // from then on.
    std::unique_ptr<ViewWindow> owned(window ? window : new ViewWindow);
    if (!m_worker || m_key.isEmpty())
        return fail(QStringLiteral("openWindow() before connectMeter()"));
    if (m_window)
        return fail(QStringLiteral("the window is open already"));
    m_window = owned.release();
    m_window->prepare();
    // The name the main window finds a meter's window by.
    m_window->setObjectName(m_key + QStringLiteral("_window"));
    connectViewWindowToWorker(m_window, m_worker.get());
    m_reports.clear();
    // The window is the connection's context object, so deleting it ends the connection. The
    // report is noted before the result is shown, so a test can already find it while
    // showWorkerResult() is still running.
    QObject::connect(m_worker.get(), &RequestWorker::viewOperationFinished, m_window,
                     [this](ViewOperation operation, SortString, int ret) {
                         m_reports << report(operation, ret);
                         showWorkerResult(m_window, operation, ret);
                     });
    if (m_options.showWindow) {
        // Resized before it is shown, so the first layout already has the requested size.
        m_window->resize(m_options.windowSize);
        m_window->show();
    }
    return true;
}

bool MeterWindowFixture::initializeWindow()
{
    if (!m_window)
        return fail(QStringLiteral("initializeWindow() before openWindow()"));
    const int ret = m_window->initialize(m_result);
    if (ret != 0)
        return fail(QStringLiteral("initialize() answered %1").arg(ret));
    if (!m_window->isInitialized() || !m_window->isConnected())
        return fail(QStringLiteral("the window is not initialised and connected"));
    if (!waitUntilIdle())
        return fail(QStringLiteral("the initial pages were not read"));
    return true;
}

// Both conditions are tested in one call, because window and worker could each be idle at
// different moments while work passes between them. No error text is set; the caller adds its own.
bool MeterWindowFixture::waitUntilIdle(int timeoutMs) const
{
    if (!m_window || !m_worker)
        return false;
    return waitUntil([this]() { return m_window->isBusy() == 0 && !m_worker->isAnyTaskBusy(); }, timeoutMs);
}

bool MeterWindowFixture::quietPage()
{
    if (!m_window)
        return fail(QStringLiteral("quietPage() before openWindow()"));
    // Stopping comes first: while the periodic read runs, an idle moment would say nothing about
    // the next one.
    m_window->stopPeriodicRead();
    if (!waitUntil([this]() { return !m_worker->isAnyTaskBusy() && m_window->isBusy() == 0; }, 10000))
        return fail(QStringLiteral("the page \"%1\" did not come to rest").arg(m_window->currentPageName()));
    return true;
}

bool MeterWindowFixture::openPage(const QString &page, bool periodic)
{
    if (!m_window)
        return fail(QStringLiteral("openPage() before openWindow()"));
    if (!quietPage())
        return false;
    // Cleared after the old page is quiet and before the new one is generated. Earlier, a late
    // result of the old page could pass for the new page's read; later, a quick result could be
    // lost.
    m_reports.clear();
    m_window->generatePage(page, page == m_window->currentPageName());
    if (m_window->currentPageName() != page)
        return fail(
            QStringLiteral("\"%1\" did not open; the window shows \"%2\"").arg(page, m_window->currentPageName()));
    // Only a successful read matches. A read that ends with result 1 is listed as report(ViewRead,
    // 1), so the wait runs its 10 s and the failure text then shows that number.
    if (!waitUntil([this]() { return m_reports.contains(report(ViewRead)) && m_window->isBusy() == 0; }, 10000)) {
        QStringList reports;
        for (int r : qAsConst(m_reports))
            reports << QString::number(r);
        return fail(
            QStringLiteral("no read result for \"%1\" (reports: %2)").arg(page, reports.join(QLatin1Char(' '))));
    }
    if (periodic && !waitUntil([this]() { return m_window->isPeriodicReadRunning(); }, 5000))
        return fail(QStringLiteral("no periodic read on \"%1\"").arg(page));
    return true;
}

bool MeterWindowFixture::openTreePage(const char *treeName, const QString &page) const
{
    auto *view = m_window ? m_window->findChild<QTreeView *>(QString::fromLatin1(treeName)) : nullptr;
    if (!view || !view->model())
        return false;
    // The search starts at the first top-level row, descends through the whole tree and stops at
    // the first exact match.
    const QModelIndexList hits = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, page, 1,
                                                      Qt::MatchExactly | Qt::MatchRecursive);
    if (hits.isEmpty())
        return false;
    // The signal is emitted directly, so the entry need not be visible or its branch expanded.
    // Nothing here waits for the page's read.
    emit view->clicked(hits.first());
    return m_window->currentPageName() == page;
}

// The page should be at rest, as after quietPage(): the table is rendered only after the file is
// written, so a read in between would show up as a difference.
bool MeterWindowFixture::savePageTable(const QString &fileName, QByteArray *csv)
{
    auto *window = dynamic_cast<ExportingViewWindow *>(m_window);
    if (!window)
        return fail(QStringLiteral("savePageTable() needs an ExportingViewWindow"));
    auto *save = window->pageWidget() ? window->pageWidget()->findChild<QPushButton *>(QStringLiteral("saveButton"))
                                      : nullptr;
    if (!save || !save->isEnabled())
        return fail(QStringLiteral("the page \"%1\" shows no enabled \"Save\" button").arg(window->currentPageName()));
    QDir().mkpath(m_folder.filePath(QStringLiteral("Export")));
    // The answer must be in place before the click, because askExportFileName() returns it. An
    // older file of that name is removed, so that it cannot pass for the new one.
    window->exportFileName = m_folder.filePath(QStringLiteral("Export/") + fileName);
    QFile::remove(window->exportFileName);
    m_reports.clear();
    save->click();
    if (!waitUntil([this]() { return m_reports.contains(report(ViewSaveExportFile)); }, 10000))
        return fail(QStringLiteral("the worker did not report %1 written").arg(fileName));
    QFile file(window->exportFileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 cannot be read: %2").arg(fileName, file.errorString()));
    const QByteArray saved = file.readAll();
    // Handed out before the comparison, so the caller has the bytes even when they differ.
    if (csv)
        *csv = saved;
    const QByteArray shown = pageTableAsCsv(window->pageWidget());
    if (saved != shown)
        return fail(QStringLiteral("%1 differs from the table shown.\n-- the file --\n%2\n-- the table --\n%3")
                        .arg(fileName, QString::fromLocal8Bit(saved), QString::fromLocal8Bit(shown)));
    return true;
}

namespace {

// A cell as a CSV file holds it: quoted, its quotes doubled, when it holds a comma, a
// quote or a line break; else as it is.
QByteArray csvCell(const QString &text)
{
    // The inner quotes are doubled before the outer pair is added: the text 5", new becomes "5"",
    // new".
    QByteArray cell = text.toLocal8Bit();
    if (cell.contains(',') || cell.contains('"') || cell.contains('\n') || cell.contains('\r'))
        cell = '"' + cell.replace("\"", "\"\"") + '"';
    return cell;
}

} // namespace

QString boxText(const QWidget *box)
{
    const auto *label = box ? box->findChild<QLabel *>(QStringLiteral("msg_label")) : nullptr;
    return label ? label->text() : QString();
}

QVector<SimRequest> pageReads(ViewWindow *window, const QString &page)
{
    return blockRequests(window->pageOrganizer()->getPageInfo(page).readBlocks);
}

// An item's container is named by its register id as a decimal number, which is how the item name
// leads to the widget.
QPushButton *itemButton(ViewWindow *window, const QString &item, const QString &button)
{
    QWidget *container = item.isEmpty()
        ? window->pageWidget()
        : window->pageWidget()->findChild<QWidget *>(QString::number(RegisterKeys::id(2, item)));
    return container ? container->findChild<QPushButton *>(button) : nullptr;
}

QByteArray pageTableAsCsv(const QWidget *page)
{
    auto *model = page ? page->findChild<QStandardItemModel *>(QStringLiteral("mainModel")) : nullptr;
    QByteArray csv;
    if (!model)
        return csv;
    // Every cell, the last included, ends in a comma. Headers A and B with one row holding 1 and a
    // missing item give "A,B,", then "1,,", each with a line feed; a missing item counts as empty
    // text, so the columns stay aligned.
    for (int c = 0; c < model->columnCount(); ++c)
        csv += csvCell(model->headerData(c, Qt::Horizontal).toString()) + ',';
    csv += '\n';
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c)
            csv += csvCell(model->item(r, c) ? model->item(r, c)->text() : QString()) + ',';
        csv += '\n';
    }
    return csv;
}

QVector<QVariant> MeterWindowFixture::servedLogFields(int pointerId, const QVector<quint16> &pointer, int windowId,
                                                      const QVector<int> &fieldIds, int firstWord) const
{
    Meter *meter = MeterRegistry::instance()->meter(m_key);
    if (!meter || !m_sim)
        return {};
    const RegisterDefinition p = meter->registerDefinition(pointerId), w = meter->registerDefinition(windowId);
    const QVector<quint16> words = m_sim->servedWindow(p.address, pointer, w.address, w.count);
    if (words.isEmpty())
        return {};
    Translator translator;
    QVector<QVariant> fields;
    // Fields lie back to back, so the position advances by each register's word count: from word
    // 3, fields of 2 and 1 words are read at 3 and 5. A field that would run past the window
    // becomes an invalid QVariant but keeps its place, so results still line up with fieldIds.
    int position = firstWord;
    for (int id : fieldIds) {
        const RegisterDefinition d = meter->registerDefinition(id);
        fields << (position + d.count <= words.size()
                       ? translator.decodeRegisters(words.constData(), d.count, d.dataType, position)
                       : QVariant());
        position += d.count;
    }
    return fields;
}
