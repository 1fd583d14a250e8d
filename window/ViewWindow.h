#pragma once

#include "comm/ConnectResult.h"
#include "meter/LogRecord.h"
#include "meter/ModbusValuePair.h"
#include "meter/ReturnMsg.h"
#include "meter/SortString.h"
#include "pages/PageReadInfo.h"
#include "view/MeterMode.h"
#include "view/RestrictionValues.h"
#include "window/FieldFocus.h"
#include "window/PageRequests.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QModelIndex>
#include <QPair>
#include <QPointer>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class CommonOrganizer;
class MeterActivity;
class RequestWorker;
class CommonTemplate;
class QAbstractItemModel;
class QStandardItemModel;
class QTimerEvent;
class ViewMsgBox;
class ViewUpdater;

namespace Ui {
class ViewWindow;
}

// The warnings shown when the user leaves a log page whose read still runs, by page kind.
extern const QMap<int, ReturnMsg> readGuardMessages;

// The tab of one connected meter. The main window creates one per device key, names it
// "<key>_window", wires its request signals to the request worker and initialises it with
// the key's connect result. The window lists the meter's pages in a "Reading" and a
// "Setting" tree, builds the page chosen through the template of its kind, has the view
// updater fill it with what the meter answered, re-reads reading pages at the meter's
// scan rate, and turns the page buttons into update, clear, set-time, log-read and CSV
// requests.
//
// Everything runs in the GUI thread. Waits run local event loops, so results, timer
// events and tree clicks can arrive inside another operation of the same window; the
// flags pageBuilt, preloadDone and viewState keep the page cycle in order. What the meter
// is doing (its requests queued and running) is the worker's to know (MeterActivity):
// every wait of the window asks it and ends when it changes, never on a flag of its own.
class ViewWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ViewWindow(QWidget *parent = nullptr);
    ~ViewWindow() override;

    // Right after construction: takes over the page area and shows "Connecting...".
    void prepare();
    // The worker the window's requests go to: its waits ask it what the meter is doing.
    void setRequestWorker(RequestWorker *worker);
    // Once, after the key's connect task ended. Builds the trees, reads the initial pages
    // and opens "Real-Time Metering" before it returns. Always 0.
    int initialize(const ConnectResult &result);
    // The first half of initialize: the trees built and the initial pages' reads asked for,
    // without waiting for them; initialize then ends it. Called for every meter before the
    // first initialize, the meters read their initial pages side by side.
    void startPreload(const ConnectResult &result);
    bool isInitialized() const { return initialized; }
    bool isConnected() const { return connected; }
    // 0 idle, 1 busy (a page build or a log display), 2 stop requested.
    int isBusy() const { return viewState; }

    // The device key: the object name up to its first "_".
    SortString key() const { return deviceKey; }
    QString currentPageName() const { return currentPage; }
    int currentPageKind() const { return currentKind; }
    bool isPeriodicReadRunning() const { return timerRunning; }
    QWidget *pageWidget() const { return pageArea; }
    ViewMsgBox *messageBox() const { return msgBox; }
    // The box of the questions before a write or a command; null before the first.
    ViewMsgBox *questionBox() const { return questionMsgBox; }
    ViewUpdater *viewUpdater() const { return updater; }
    CommonOrganizer *pageOrganizer() const { return organizer.get(); }

    // Result handlers of the worker's operations (the main window's dispatch).
    void showReadResult(const int &ret);
    void showUpdateResult(const int &ret);
    void setDataLogReadDone(const int &ret);
    void setEventReadDone(const int &ret);
    void setDualReadDone(const int &ret);
    // A CSV save's result (the worker's, for every meter window): a file this window's save
    // could not write is named to the user.
    void showExportResult(const SortString &key, const QString &fileName, int ret);

    void startPeriodicRead();
    void stopPeriodicRead();
    // The meter's serial line goes to the firmware update: the window reads no more (no
    // result of the read it had running starts its periodic read again) and says so until
    // the meter is connected anew from the start window.
    void giveLineToFirmwareUpdate();

    void waitMs(const int &ms);
    void applyMeterMode(const int &independentUnsupported, const int &independentOff);

    // The pure rules of the window's actions.
    // The meter clock text: weekday (0 Sunday) then year, month, day, hour, minute,
    // second, four lower-case hex digits each.
    static QString clockText(const QDateTime &dateTime);
    // (startNum, readNum) of a data-log read: item of "readCombo", records in use, spin value.
    static QPair<int, int> dataLogRange(int item, int usedRecords, int spinValue);
    // (startNum, readNum) of an event-log read: item, latest record number, spin value.
    static QPair<int, int> eventLogRange(int item, int latestRecord, int spinValue);
    // A text made safe as part of a file name: "/", "\", NUL and control characters
    // become "_".
    static QString fileNamePart(const QString &text);
    // "<exportFolder><serial>_<page>_<seconds>" with page "/" and serial made safe.
    static QString defaultExportName(const QString &exportFolder, const QString &serialNumber, const QString &pageName,
                                     qint64 secondsSinceEpoch);
    // The column captions of a data log from the chosen parameters of its setting page.
    static LogParameterList logCaptions(const QVector<QPair<int, QString>> &chosen, const QMap<QString, QString> &units,
                                        bool threePasses);
    // The value a toggle clear button writes: 1 when the item's edited value converts
    // to the integer 0 (a null or non-numeric value does), else 0.
    static int toggleValue(const QVariant &editedValue);
    // True when text holds exactly four hexadecimal digits per register.
    static bool isWriteAllText(const QVariant &value, int registers);
    // True when every field of a log record holds what a window of zeros decodes to:
    // the record the meter failed to deliver (no real record has the zero time stamp).
    static bool isUndeliveredRecord(const LogRecord &record);
    enum class LogKind { DataLog, Event, Dual };
    // The cells of a log record's table row, the record number first; first and second are
    // the value tables of the log's coded fields (event reason; dual-source control and
    // direction).
    static QStringList logCells(LogKind kind, const LogRecord &record, const QJsonObject &first,
                                const QJsonObject &second);

    // The texts the window shows.
    static const char *const connectingText;
    static const char *const connectFailedText;
    static const char *const readingSettingsText;
    static const char *const independentWarningText;
    static const char *const notReadText;
    static const char *const invalidWriteAllText;
    // The notice while a clear or the clock setting waits for the page's running read.
    static const char *const waitingForReadText;
    static const char *const lineHandedOverText;
    // What the status bar shows when a CSV file could not be written.
    static QString exportFailedText(const QString &fileName);

signals:
    void meterModeSig(SortString key, MeterMode meterMode);
    void statusMsgSig(SortString key, QString msg);
    void pageReadSig(SortString key, QVector<PageReadInfo> pageReadVec, QVector<int> enumVec);
    void pageUpdateSig(SortString key, QVector<ModbusValuePair> updateVec);
    void pageClearSig(SortString key, QVector<ModbusValuePair> updateVec);
    void pageSetTimeSig(SortString key, QVector<ModbusValuePair> updateVec);
    void pageDataLogReadSig(SortString key, QVector<ModbusValuePair> updateVec, QVector<int> enumVec, int startNum = 0,
                            int readNum = 0);
    void pageEventReadSig(SortString key, QVector<ModbusValuePair> updateVec, QVector<int> enumVec, int startNum = 0,
                          int readNum = 0);
    void pageDualReadSig(SortString key, QVector<ModbusValuePair> updateVec, QVector<int> enumVec, int readNum = 0);
    void pageReadStopSig(SortString key);
    // The page shown is left (another page opens, the window closes): a task of the meter
    // that waits out a failed transfer is not waited for.
    void pageLeftSig(SortString key);
    void tableFileSaveSig(SortString key, QString fileName, QStringList headerList, QVector<QStringList> dataVec);

public slots:
    void showMsg(QString msg);
    void itemSelected(QModelIndex index);
    void generatePage(QString pageName, bool isRefresh = false);
    void updatePageNormal();
    void updatePageTogether();
    void updatePageReadDataLog();
    void updatePageReadEvent();
    void updatePageReadDual();
    void clearButtonAction();
    void setTimeButtonAction();
    void readDataLogResult(int realReadNum);
    void readEventResult(int realReadNum);
    void readDualResult(int realReadNum);
    void restorePage();
    void saveTableFile();
    bool showViewStatusWarn();
    void requestReadStop();

protected:
    void timerEvent(QTimerEvent *event) override;
    // The page model of the family, built for the firmware version (owned by the window).
    virtual CommonOrganizer *createOrganizer(int family, const QString &firmwareVersion);
    // The file the CSV export writes to; by default the save dialog's answer.
    virtual QString askExportFileName(const QString &defaultName);

private:
    // Asks text in a modal box of its own, after the notice box is gone and once what the
    // user did before is handled: 1 OK, 0 Cancel.
    int askQuestion(const QString &text);
    // A notice without an answer ("Clearing..."), standing for ms.
    void showPassingNotice(const QString &text, int ms);
    // The meter's requests as the worker holds them; null without a worker.
    const MeterActivity *meterActivity() const;
    // Whether the meter has no request queued or running.
    bool meterIdle() const;
    // Whether a request whose result is shown on the page (a read, a clock write, a clear,
    // an update and its read-back) is queued or running.
    bool pageReadOutstanding() const;
    // Runs the events while waiting holds; looks again whenever what the meter does
    // changes (and whenever also, a signal that ends the wait another way: a Cancel).
    void waitWhile(const std::function<bool()> &waiting, const QObject *also = nullptr,
                   const char *alsoSignal = nullptr);
    enum class WaitEnd { Ready, PageLeft, Cancelled };
    // Waits until the meter's running request (and any queued before the press) has ended;
    // a wait longer than a moment says why and can be cancelled (Esc, Cancel). Ready when
    // the page shown when it began (pages left then: left) is still shown.
    WaitEnd waitForReadInFlight(int left);
    // From a press to its answer the page is not read: a read result (a first or failed
    // read) asks for the periodic read in vain meanwhile. Returns whether it ran.
    bool pausePeriodicRead();
    // The pause ends: the periodic read runs again when it ran or was asked for meanwhile
    // and restart holds, unless the page was left (the page opened has its own).
    void resumePeriodicRead(bool wasRunning, int left, bool restart = true);
    void createTemplates();
    void requestPreloadReads();
    // A result of an initial page's read: the watched registers' values taken.
    void takePreloadResult(int ret);
    // Waits until every initial page's read is handled and builds those that need it.
    void finishPreload();
    static bool preloadNeedsWidgets(const QString &pageName, int kind);
    void applyTemplate(const int &action);
    // The readings of the page may be wrong while independent wiring is on: says so.
    void warnOfIndependentWiring(const QString &pageName);
    void connectPageButtons();
    void refreshRestrictionValues(const QVector<ModbusValuePair> &values);
    // After an update: the watched registers it wrote, the implied writes included, take
    // the values the meter now holds, so the meter mode and the primary ratios follow at
    // once, also for a register no page shown since holds.
    void followWrittenValues();
    // The message for the first write that must not go out (a line edit outside its
    // item's range, a value its register's data type cannot hold); empty when all can.
    QString refusedWriteText(const QVector<ModbusValuePair> &writes) const;
    QString refusedSpinText() const;
    QString refusedEditText() const;
    void showRefusal(const QString &text);
    void fillFromCache(QVector<ModbusValuePair> &values);
    void showLogRecords(LogKind kind, int requested);
    void writeMonthTouFile(const QString &fileName, const QString &pageName);
    void appendMenuEntry(QStandardItemModel *model, int row, const QString &title, const QVector<QString> &pages);
    // Moves the current item of the tree showing treeModel to the page shown; a tree that
    // does not list it is left without a current item.
    void pointTreeAtPageShown(const QAbstractItemModel *treeModel);
    // The first descendant of the page area of that class and object name.
    template <class T>
    T *pageChild(const char *name) const
    {
        return pageArea ? pageArea->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }

    QScopedPointer<Ui::ViewWindow> ui;
    bool initialized = false;
    bool connected = false;
    bool preloadDone = false;
    bool firstReadPending = false;
    bool pageBuilt = false;
    bool dataLogReadDone = false;
    bool eventReadDone = false;
    bool dualReadDone = false;
    bool timerRunning = false;
    SortString deviceKey;
    int model = 2;
    QString serialNumber;
    int scanRate = 1000;
    int timerId = 0;
    std::unique_ptr<CommonOrganizer> organizer;
    QMap<int, CommonTemplate *> templates;
    ViewUpdater *updater = nullptr;
    QString currentPage;
    int currentKind = 0;
    QStandardItemModel *readingModel = nullptr;
    QStandardItemModel *settingModel = nullptr;
    int tick = 0;
    int viewState = 0;
    QWidget *pageArea = nullptr;
    ViewMsgBox *msgBox = nullptr;
    ViewMsgBox *questionMsgBox = nullptr;

    // A page build is running and its request has been taken; a result arriving now is
    // the page's own and is handled once the build has ended.
    bool awaitingBuild = false;
    QVector<int> deferredResults;
    // Every page opening takes a ticket: the one that waited and was overtaken by a later
    // click or refresh gives way to it.
    PageRequests pageRequests;
    // The field the user was in when an update's success builds the page anew.
    FieldFocus focusAfterUpdate;
    // The page shown was read successfully since it was built: only then may its
    // composed write-all texts be sent, or any of its entries.
    bool pageReadOk = false;
    // The registers of the update sent last, until its result is handled.
    QVector<int> writtenIds;
    // How often a page was left for another: a question whose page was left while it
    // waited (a notice, a running read) is not asked.
    int pagesLeft = 0;
    QPointer<RequestWorker> worker;
    // Page openings that wait for the meter's requests shown on the page to end.
    int openingsWaiting = 0;
    bool preloadStarted = false;
    // The initial pages whose reads are asked for and not yet reported, in their order.
    QVector<QString> preloadPending;
    // The initial pages read that are built once every read is in.
    QVector<QString> preloadBuilt;
    // Presses whose answer is still to come: the periodic read waits for them.
    int readPauses = 0;
    // A periodic read asked for during a pause.
    bool readWantedInPause = false;
};
