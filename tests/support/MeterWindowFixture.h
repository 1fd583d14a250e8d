#pragma once

#include "comm/ConnectResult.h"
#include "comm/ViewOperation.h"
#include "support/SimulatedMeter.h"
#include "window/ViewWindow.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class PtyPair;
class RequestWorker;
class SimulatedMeter;
class QPushButton;
class QWidget;
class TestWorkFolder;

// Polls the event loop until done() holds or timeoutMs have passed; done()'s last value.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

// The table a reading page shows (its "mainModel"), written as the program's CSV export
// writes it: the headers, then each row, every cell followed by a comma, a cell that
// holds a comma, a quote or a line break quoted with its quotes doubled. Empty when the
// page holds no table.
QByteArray pageTableAsCsv(const QWidget *page);

// The text a meter window's message box shows, or the empty text.
QString boxText(const QWidget *box);

// The reads of a page's blocks, in their order.
QVector<SimRequest> pageReads(ViewWindow *window, const QString &page);

// The button of an OvriDC EV page item (its register's container), or the page's first of
// that name when no item is named.
QPushButton *itemButton(ViewWindow *window, const QString &item, const QString &button);

// A meter window whose save dialog the test answers: the file name the program proposes
// is kept, exportFileName is the answer (empty: the user cancels). Give one to
// MeterWindowFixture::start() or openWindow() to save tables with savePageTable().
class ExportingViewWindow : public ViewWindow
{
public:
    QString exportFileName;
    QString proposedFileName;

protected:
    QString askExportFileName(const QString &proposed) override
    {
        proposedFileName = proposed;
        return exportFileName;
    }
};

// One meter window connected to the simulated meter, set up as the program does it: the
// simulator (over Modbus TCP on 127.0.0.1, or over RTU through a pty pair), the request
// worker connecting it as the start window hands over one meter, and a meter window wired
// to the worker through window/WorkerWiring, the worker's results handed back to it as the
// main window does. The folder must be activated (TestWorkFolder::activate) beforehand.
//
//     MeterWindowFixture::Options o;
//     o.family = 1;               // VantrelM
//     o.firmware = "6.15";
//     o.rtu = true;
//     MeterWindowFixture meter(folder, o);
//     QVERIFY2(meter.start(), qPrintable(meter.errorText()));
//     meter.window()->generatePage("General");
//
// start() runs the four steps; a test that must act between them (registers set before the
// connect, a spy before the initial pages) calls them one by one. Each returns false and
// says why in errorText(). The destructor stops the periodic read, lets the worker finish
// and closes window, worker, simulator and pty pair, in that order.
class MeterWindowFixture
{
public:
    struct Options
    {
        int family = 2;   // 0 VantrelX, 1 VantrelM, 2 OvriDC EV
        QString firmware; // empty: the family's default
        QString serial = QStringLiteral("SIM0000001");
        QString modelCode; // empty: the family's first catalogue model
        bool rtu = false;  // Modbus RTU through a pty pair, else Modbus TCP
        int comNumber = 7; // RTU: the program opens "COM<n>" (key "Com<n>")
        int baudRate = 115200;
        int timeoutMs = 1000;  // the connection's reply timeout
        int scanRateMs = 1000; // the periodic read's interval
        QSize windowSize{1280, 720};
        bool showWindow = true; // false: the window stays hidden and keeps its size
    };

    // The rows of a test function run once over each link: a bool column "rtu" (for
    // Options::rtu), row "tcp" false, row "rtu" true. Called from the function's _data().
    static void addTransportRows();

    MeterWindowFixture(const TestWorkFolder &folder, const Options &options);
    ~MeterWindowFixture();
    MeterWindowFixture(const MeterWindowFixture &) = delete;
    MeterWindowFixture &operator=(const MeterWindowFixture &) = delete;

    // All steps: meter started, connected, window opened and initialised, initial pages read.
    bool start(ViewWindow *window = nullptr);

    // 1. The pty pair (RTU) and the simulator.
    bool startMeter();
    // 2. The connection setting stored as the start window stores it, the worker connects.
    bool connectMeter();
    // 3. The window (a ViewWindow when null; the fixture takes it) prepared, named by the
    //    meter's key and wired; shown at windowSize unless showWindow is false.
    bool openWindow(ViewWindow *window = nullptr);
    // 4. initialize() answered 0 and the window is connected; then waits until the initial
    //    pages are read and both window and worker are idle.
    bool initializeWindow();
    // Until the window and the worker are idle at the same moment.
    bool waitUntilIdle(int timeoutMs = 20000) const;

    // Stops the current page's periodic read and waits until window and worker are idle, so
    // that the requests a test counts from then on are the next page's alone.
    bool quietPage();
    // Opens a page by name as a tree click would, once the previous page is quiet (its
    // periodic read stopped, window and worker idle), and waits until its first read is
    // handled and the window idle; with periodic, also until its periodic read runs.
    bool openPage(const QString &page, bool periodic = true);
    // Opens a page as a click on its entry in the window's tree treeName ("setting_tree",
    // "reading_tree") does; true when the window then shows that page.
    bool openTreePage(const char *treeName, const QString &page) const;

    // Saves the current page's table as a user does: presses the page's "Save" button,
    // answers the save dialog with fileName in the folder's "Export" folder and waits
    // until the worker reports the file written. True when the file holds, byte for byte,
    // the table the page shows (pageTableAsCsv); the file's bytes go to *csv. Needs an
    // ExportingViewWindow.
    bool savePageTable(const QString &fileName, QByteArray *csv = nullptr);

    // One window of log records as the simulated meter serves it once the pointer register
    // pointerId holds these words: the fields fieldIds decoded one after another from the
    // window's word firstWord on, each by its register in the meter's map, as the program's
    // log reads decode them. What a log table's rows are compared with; empty when the
    // meter is not connected or the simulator cannot tell the window.
    QVector<QVariant> servedLogFields(int pointerId, const QVector<quint16> &pointer, int windowId,
                                      const QVector<int> &fieldIds, int firstWord = 0) const;

    SimulatedMeter *sim() const { return m_sim.get(); }
    // The pair the meter is served on over RTU; null over TCP.
    PtyPair *pty() const { return m_pty.get(); }
    RequestWorker *worker() const { return m_worker.get(); }
    ViewWindow *window() const { return m_window; }
    // The window as the type the test gave openWindow().
    template <class Window>
    Window *window() const
    {
        return dynamic_cast<Window *>(m_window);
    }
    QString key() const { return m_key; }
    const ConnectResult &connectResult() const { return m_result; }

    // Every result the worker reported since the last clearReports(), as
    // int(operation) * 100 + result: 0 a page read done, 400 an update done, 501 a clear failed.
    const QVector<int> &reports() const { return m_reports; }
    void clearReports() { m_reports.clear(); }
    static int report(ViewOperation operation, int result = 0) { return int(operation) * 100 + result; }

    QString errorText() const { return m_error; }

private:
    bool fail(const QString &text);

    const TestWorkFolder &m_folder;
    Options m_options;
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<SimulatedMeter> m_sim;
    std::unique_ptr<RequestWorker> m_worker;
    ViewWindow *m_window = nullptr;
    QString m_key;
    ConnectResult m_result;
    QVector<int> m_reports;
    QString m_error;
};
