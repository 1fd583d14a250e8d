#pragma once

#include "comm/LinkResync.h"
#include "comm/RtuTransfer.h"
#include "comm/SplitRegisterRead.h"
#include "comm/TaskGate.h"
#include "comm/TcpFrame.h"
#include "comm/TcpTransfer.h"
#include "comm/ValueLines.h"
#include "meter/IniSetting.h"
#include "meter/ModbusConnection.h"
#include "meter/MeterModel.h"
#include "meter/ModbusValuePair.h"
#include "meter/RegisterDefinition.h"
#include "meter/ReturnMsg.h"
#include "pages/PageReadInfo.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <memory>
#include <modbus.h>

class Meter;
class Translator;

// All Modbus traffic with one meter: connect and identify, page reads and writes, log
// reads. Each operation runs as one pool task and returns an int (0 success, otherwise
// 1 or the number of failed transfers). The libmodbus context lives in the Meter's
// connection record and is taken from there when an operation starts.
class ModbusAdapter : public QObject
{
    Q_OBJECT
public:
    // Run states.
    enum : int { RunIdle = 0, RunNotConnected = 1, RunBusy = 2, RunStopRequested = 3 };

    explicit ModbusAdapter(QObject *parent = nullptr);
    ~ModbusAdapter() override;

    void setRunState(const int &state);
    int runState() const;
    // Sets the run state to desired only when it is expected; true when it did.
    bool exchangeRunState(int expected, int desired);

    // Connect and identify.
    int connectMeter(Meter *meter, const IniSetting &setting);
    int connectRtu(Meter *meter, const ModbusCommonSetting &common, const ModbusRTUSetting &rtu);
    int connectTcp(Meter *meter, const ModbusCommonSetting &common, const ModbusTCPSetting &tcp);
    int connectTryAllSerialSettings(Meter *meter, IniSetting &setting);

    // Page reads and writes.
    int readPage(Meter *meter, const QVector<PageReadInfo> &blocks, const QVector<int> &registerIds);
    int updatePage(Meter *meter, QVector<ModbusValuePair> values);
    int writeValues(Meter *meter, QVector<ModbusValuePair> values);
    // One register read or written on a connection, with the link's timing (this adapter's).
    int readRegister(const ModbusConnection &connection, const RegisterDefinition &definition, QVariant &value);
    int writeRegister(const ModbusConnection &connection, const RegisterDefinition &definition, const QVariant &value);

    // Log reads through a pointer register (control[0]) and a window register (control[1]).
    int readDataLog(Meter *meter, QVector<ModbusValuePair> control, const QVector<int> &fields, const int &startNum,
                    const int &readNum);
    int readEventLog(Meter *meter, QVector<ModbusValuePair> control, const QVector<int> &fields, const int &startNum,
                     const int &readNum);
    int readDualLog(Meter *meter, QVector<ModbusValuePair> control, const QVector<int> &fields, const int &readNum);

    // Ends a meter's Modbus connection and frees its serial port for other openers.
    static void closeMeterConnection(Meter *meter);

    // The timing of the link this adapter connected last, made by its connect and read by
    // every wait on the link (see LinkTiming).
    const LinkTiming &linkTiming() const { return m_link.timing(); }

    // The pieces of a connection attempt, as the attempt uses them.
    static QString comPortName(int comNum); // "Com9", "\\.\Com10"
    static char parityCharacter(int parityCode);
    static int stopBits(int parityCode);
    // The response timeout for a timeout setting in ms: that length, at least 1 ms and at
    // most maxResponseTimeoutMs, whatever the setting holds (the setting keeps its value).
    static void responseTimeout(int timeoutMs, uint32_t &seconds, uint32_t &microseconds);
    static int responseTimeoutMs(int timeoutMs);
    static constexpr int maxResponseTimeoutMs = 30000;

    // Once halted, the adapter puts nothing more on the wire: a running operation ends
    // after the request already sent, before its next one. For the program's end.
    void haltTransfers(bool halted);
    bool transfersHalted() const;
    // The meter's serial line goes to the boot loader: the running task ends at once, not
    // even waiting for the reply on its way, and sends nothing more until this is undone.
    void handOverLine(bool handingOver);
    // A task that waits out a failed transfer is no longer wanted (its page was left, its
    // meter's tab closed): the wait ends at once and the task sends nothing more. The rest
    // of the wait is kept for the next request on the line. It reaches the running task and
    // one already handed to the pool that has not run yet: that one sends nothing at all.
    // A stop request does the same for the reads that end on it (the data-log and
    // dual-source reads), the halt for every task. A page or log read over TCP also ends
    // the reply wait it is in (see TaskGate).
    void endWaitingTask();
    // How many times endWaitingTask was called: a request that waits for the adapter is
    // dropped when the count has moved meanwhile.
    int abandonCount() const;
    // Called as a request's task is handed to the pool (GUI thread): an abandon from now on
    // reaches that task, even before it runs.
    void claimForTask();

    // Pauses of the device protocols, in ms.
    static constexpr int connectRetryPauseMs = 500;
    static constexpr int readBackPauseMs = 200;
    static constexpr int writePauseMs = 100;
    static constexpr int logPointerPauseMs = 50;

signals:
    void modbusRtuConnectResult(QString comStr, ReturnMsg retMsg, MeterModel model, QString serialNum,
                                ModbusRTUSetting setting);
    void modbusTcpConnectResult(QString ipStr, ReturnMsg retMsg, MeterModel model, QString serialNum,
                                ModbusTCPSetting setting);

private:
    // The text of a libmodbus error number, as the debug lines give it.
    static QString errorText(int error);
    // Called as each operation starts, on the connection it uses: how it ends (see
    // TaskGate::Ends). The connection's context.
    modbus_t *beginOperation(const ModbusConnection &connection, TaskGate::Ends ends = TaskGate::Ends());
    // A connect attempt's timing, made once for the link: the link keeps it for every wait,
    // and the context gets the time-outs libmodbus waits by itself.
    void takeTiming(modbus_t *context, const LinkTiming &timing);
    // The ends of a read that a page change leaves: over TCP its reply wait ends too.
    static TaskGate::Ends leftRead(const ModbusConnection &connection, bool endsOnStop);
    // Whether the running task's waits are to end at once (see endWaitingTask).
    bool waitAbandoned() const;
    // Whether the running task ends before its next request: halted, or left in a wait.
    bool sendsNoMore() const;
    // Whether a transfer that failed with error was ended by its task's page being left
    // (the reply wait of a read on a network link, the wait before a request).
    bool endedByLeave(int error) const;
    // How many of count transfers a task ends without making count as failed: all of them,
    // unless the task's page was left before anything of it had failed (failures so far):
    // a read ended because its page was left is no failure, over TCP as over RTU.
    int undone(int failures, int count) const;
    // A read's result once it ends: TaskResult::ended when its page was left before anything
    // of it had failed (nor is it a success: nobody wants what it read), else its failures.
    int readResult(int failures) const;
    // The bit reads' and writes' transfer of the context's link; none for another context.
    PduTransfer *pduTransfer(modbus_t *context);
    // One read by function code (3, 2 or 1) with the replies checked and the link kept
    // in step. -1 (errno set) or the count.
    int readBlock(modbus_t *context, int functionCode, int address, int count, quint16 *words, quint8 *bits);
    // One register read or written on the running operation's context.
    int readValue(modbus_t *context, const RegisterDefinition &definition, QVariant &value);
    // As above, and the words read (function code 3; left as they were for bits).
    int readValue(modbus_t *context, const RegisterDefinition &definition, QVariant &value, QVector<quint16> &held);
    int writeValue(modbus_t *context, const RegisterDefinition &definition, const QVariant &value);
    // Opens the RTU context on the claimed device at the setting's speed and framing: 0, or
    // an errno for the failure.
    static int openRtu(modbus_t *context, const ComPortClaim &claim, int baudRate);
    int identify(Meter *meter, modbus_t *context, QString &failure, QString &serialNumber);
    int identifyAndStore(Meter *meter, ModbusConnection connection, IniSetting stored, QString &failure,
                         QString &serialNumber);
    QVector<ModbusValuePair> readLogWindow(Meter *meter, modbus_t *context, QVector<ModbusValuePair> &control,
                                           const QVariant &pointerValue, const QVector<int> &fields, int firstWord,
                                           int &failures);

    // What a page read needs of its register ids, kept for the next read of the same
    // page: the periodic read asks for the same blocks and ids again and again.
    struct PagePlan
    {
        const Meter *meter = nullptr;
        QVector<PageReadInfo> blocks;
        QVector<int> registerIds;
        QVector<RegisterDefinition> definitions;
        QVector<QVector<int>> members; // per block, indexes of the ids that lie in it
        // For the per-value debug lines, made when they are first written: per id "KEY is "
        // and whether its value is masked; per block, the positions of its decoded values in
        // the order of the id list, the order the lines are written in.
        QVector<QString> lineHeads;
        QVector<bool> masked;
        QVector<QVector<int>> lineOrder;
    };
    const PagePlan &pagePlan(Meter *meter, const QVector<PageReadInfo> &blocks, const QVector<int> &registerIds);
    void prepareValueLines(MeterModel model);

    // The raw words or bits of one block of a page read.
    struct BlockBuffer
    {
        QVector<quint16> words;
        QVector<quint8> bits;
    };
    // Decodes the plan's registers of one block read into buffer and stores them in the meter.
    void storeBlock(Meter *meter, const PagePlan &plan, int blockIndex, const BlockBuffer &buffer);

    std::unique_ptr<Translator> m_translator;
    // Used only by the adapter's running task.
    PagePlan m_plan;
    TaskGate m_gate;
    LinkResync m_link{[this] { return waitAbandoned(); }, [this] { return m_gate.handingOver(); },
                      [this] { return m_gate.replyUnwanted(); }, [this] { return m_gate.requestUnwanted(); }};
    TcpFrame m_tcpFrame; // the one framing, and transaction counter, of the TCP transfers
    SplitRegisterRead m_splitRead{m_tcpFrame};
    TcpTransfer m_tcpTransfer{m_tcpFrame};
    RtuTransfer m_rtuTransfer;
    BlockBuffer m_blockBuffers[2]; // the block on the wire and the block before it
    QVector<ModbusValuePair> m_decoded;
    ValueLines m_valueLines;
    std::atomic<int> m_runState{RunNotConnected};
};
