// The adapter itself: its run state, how a task ends (halted, left, handed over), and the
// transfers every operation makes on its link. The operations are in ModbusAdapterConnect.cpp
// (connect and identify), ModbusAdapterPages.cpp (page reads and writes) and
// ModbusAdapterLogs.cpp (log reads).
#include "comm/ModbusAdapter.h"

#include "comm/CommLogging.h"
#include "comm/SplitRegisterRead.h"
#include "comm/TaskResult.h"
#include "comm/TcpTransfer.h"
#include "comm/Translator.h"

#include <cerrno>

QString ModbusAdapter::errorText(int error) { return QString::fromLocal8Bit(modbus_strerror(error)); }

ModbusAdapter::ModbusAdapter(QObject *parent) : QObject(parent), m_translator(new Translator) {}

// Defined here, where Translator is a complete type: the header only forward-declares it, and the
// unique_ptr needs the full type to delete it.
ModbusAdapter::~ModbusAdapter() = default;

void ModbusAdapter::setRunState(const int &state) { m_runState.store(state); }

int ModbusAdapter::runState() const { return m_runState.load(); }

// expected is a copy, so the state that compare_exchange_strong writes back on a mismatch is
// dropped; the caller learns only that nothing was changed.
bool ModbusAdapter::exchangeRunState(int expected, int desired)
{
    return m_runState.compare_exchange_strong(expected, desired);
}

void ModbusAdapter::haltTransfers(bool halted) { m_gate.halt(halted); }

bool ModbusAdapter::transfersHalted() const { return m_gate.transfersHalted(); }

void ModbusAdapter::handOverLine(bool handingOver) { m_gate.handOver(handingOver); }

void ModbusAdapter::endWaitingTask() { m_gate.abandon(); }

int ModbusAdapter::abandonCount() const { return m_gate.abandonCount(); }

void ModbusAdapter::claimForTask() { m_gate.claim(); }

modbus_t *ModbusAdapter::beginOperation(const ModbusConnection &connection, TaskGate::Ends ends)
{
    // The gate learns how this operation ends before its first transfer, since the link's waits
    // ask the gate through the callbacks given to m_link.
    m_gate.begin(ends);
    return connection.context;
}

TaskGate::Ends ModbusAdapter::leftRead(const ModbusConnection &connection, bool endsOnStop)
{
    TaskGate::Ends ends;
    ends.onStop = endsOnStop;
    // Only a TCP read gives up a reply already on its way; over a serial line the reply wait runs
    // on.
    ends.replyWait = TcpFrame::isTcp(connection.context);
    ends.onLeave = true;
    return ends;
}

// The stop request lives in the run state, not in the gate, so it is read afresh at each call and
// a stop made meanwhile counts at the next check.
bool ModbusAdapter::waitAbandoned() const { return m_gate.waitAbandoned(runState() == RunStopRequested); }

bool ModbusAdapter::sendsNoMore() const
{
    return m_gate.sendsNoMore(m_link.owesWait(), runState() == RunStopRequested);
}

// ECANCELED alone does not prove a leave, because readBlock sets it for a halt too; the gate must
// confirm it.
bool ModbusAdapter::endedByLeave(int error) const { return error == ECANCELED && m_gate.left(); }

// With 5 transfers left undone, a left page with no failures adds 0; after 1 failure, or when the
// page was not left, all 5 count.
int ModbusAdapter::undone(int failures, int count) const { return failures > 0 || !m_gate.left() ? count : 0; }

int ModbusAdapter::readResult(int failures) const
{
    return failures == 0 && m_gate.left() ? TaskResult::ended : failures;
}

// The transfer returned is a member of this adapter, so callers must not delete it; they must
// check for null.
PduTransfer *ModbusAdapter::pduTransfer(modbus_t *context)
{
    if (TcpTransfer::suits(context))
        return &m_tcpTransfer;
    if (RtuTransfer::suits(context))
        return &m_rtuTransfer;
    return nullptr;
}

int ModbusAdapter::readBlock(modbus_t *context, int functionCode, int address, int count, quint16 *words, quint8 *bits)
{
    // Checked before each block, so a halt between two reads stops the second without traffic.
    // errno is set because callers such as identify take the reason from it.
    if (transfersHalted()) {
        errno = ECANCELED;
        return -1;
    }
    switch (functionCode) {
    case 3:
        // A count no request can carry fails without traffic, as libmodbus fails it.
        if (m_splitRead.send(m_link, context, address, count) == -1)
            return -1;
        // receive is given no address or count: m_splitRead keeps them from send, so the two calls
        // belong together and receive follows only a send that succeeded.
        return m_splitRead.receive(m_link, context, words);
    case 2:
    case 1:
        if (PduTransfer *pdu = pduTransfer(context))
            return pdu->readBits(m_link, context, functionCode, address, count, bits);
        errno = EINVAL;
        return -1;
    default:
        errno = EINVAL;
        return -1;
    }
}

int ModbusAdapter::readValue(modbus_t *context, const RegisterDefinition &d, QVariant &value)
{
    QVector<quint16> words;
    return readValue(context, d, value, words);
}

int ModbusAdapter::readValue(modbus_t *context, const RegisterDefinition &d, QVariant &value, QVector<quint16> &held)
{
    // A negative count must stop here, before it reaches the decoding and the copy below; 0 goes
    // on and is left to readBlock to fail.
    if (!context || d.count < 0)
        return 1;
    switch (d.readFunctionCode) {
    case 3: {
        // At least one word is allocated, so that words.data() points at real storage even for a
        // count of 0.
        QVector<quint16> words(qMax(d.count, 1), 0);
        if (readBlock(context, 3, d.address, d.count, words.data(), nullptr) == -1)
            return 1;
        value = m_translator->decodeRegisters(words.constData(), d.count, d.dataType, 999);
        // Set only after a successful read: on failure both value and held keep what the caller
        // had in them.
        held = words.mid(0, d.count);
        return 0;
    }
    case 2:
    case 1: {
        QVector<quint8> bits(qMax(d.count, 1), 0);
        if (readBlock(context, d.readFunctionCode, d.address, d.count, nullptr, bits.data()) == -1)
            return 1;
        value = m_translator->decodeBits(bits.constData(), d.count, d.dataType, 0);
        return 0;
    }
    default:
        return 1;
    }
}

int ModbusAdapter::writeValue(modbus_t *context, const RegisterDefinition &d, const QVariant &value)
{
    // Writes go straight to the link's transfer, not through readBlock, so the halt needs its own
    // check here.
    if (!context || transfersHalted())
        return 1;
    switch (d.writeFunctionCode) {
    case 16: {
        if (d.count <= 0)
            return 1;
        QVector<quint16> words(d.count, 0);
        // A value the data type cannot lay into words is refused: zeros never go out in its place.
        if (!m_translator->encodeValue(words.data(), value, d.count, d.dataType)) {
            qCDebug(lcComm).noquote().nospace() << "Address : " << d.address << " Data Type : " << d.dataType
                                                << " Not Written : no encoding for the value!";
            return 1;
        }
        PduTransfer *pdu = pduTransfer(context);
        // A context with no transfer gives null and ends as 1, the same result as a write that
        // failed with -1.
        return pdu && pdu->writeRegisters(m_link, context, d.address, d.count, words.constData()) != -1 ? 0 : 1;
    }
    case 5: {
        PduTransfer *pdu = pduTransfer(context);
        // A coil has two states, so 1 and 2 both switch it on and 0 switches it off.
        return pdu && pdu->writeBit(m_link, context, d.address, value.toInt() != 0) != -1 ? 0 : 1;
    }
    default:
        return 1;
    }
}
