#include "comm/ModbusAdapter.h"

#include "comm/CommLogging.h"
#include "comm/LinkResync.h"
#include "comm/ReadBack.h"
#include "comm/RtuFrame.h"
#include "comm/SplitRegisterRead.h"
#include "comm/TaskResult.h"
#include "comm/TcpTransfer.h"
#include "comm/Translator.h"
#include "config/AppSetting.h"
#include "config/SettingRanges.h"
#include "meter/HiddenRegisters.h"
#include "meter/Meter.h"
#include "meter/RegisterKeys.h"
#include "pages/DataType.h"
#include "platform/ComPortClaims.h"
#include "platform/ComPortMap.h"
#include "platform/SerialPort.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <chrono>

#include <cerrno>

namespace {

QString errorText(int error) { return QString::fromLocal8Bit(modbus_strerror(error)); }

} // namespace

ModbusAdapter::ModbusAdapter(QObject *parent) : QObject(parent), m_translator(new Translator) {}

ModbusAdapter::~ModbusAdapter() = default;

void ModbusAdapter::setRunState(const int &state) { m_runState.store(state); }

int ModbusAdapter::runState() const { return m_runState.load(); }

bool ModbusAdapter::exchangeRunState(int expected, int desired)
{
    return m_runState.compare_exchange_strong(expected, desired);
}

QString ModbusAdapter::comPortName(int comNum)
{
    const QString name = QStringLiteral("Com") + QString::number(comNum);
    return comNum >= 10 ? QStringLiteral("\\\\.\\") + name : name;
}

char ModbusAdapter::parityCharacter(int parityCode)
{
    switch (parityCode) {
    case 0:
    case 1:
        return 'N';
    case 2:
        return 'O';
    default:
        return 'E';
    }
}

int ModbusAdapter::stopBits(int parityCode) { return parityCode == 1 ? 2 : 1; }

int ModbusAdapter::responseTimeoutMs(int timeoutMs) { return qBound(1, timeoutMs, maxResponseTimeoutMs); }

void ModbusAdapter::responseTimeout(int timeoutMs, uint32_t &seconds, uint32_t &microseconds)
{
    const int ms = responseTimeoutMs(timeoutMs);
    seconds = uint32_t(ms / 1000);
    microseconds = uint32_t(ms % 1000) * 1000;
}

void ModbusAdapter::haltTransfers(bool halted) { m_gate.halt(halted); }

bool ModbusAdapter::transfersHalted() const { return m_gate.transfersHalted(); }

void ModbusAdapter::handOverLine(bool handingOver) { m_gate.handOver(handingOver); }

void ModbusAdapter::endWaitingTask() { m_gate.abandon(); }

int ModbusAdapter::abandonCount() const { return m_gate.abandonCount(); }

void ModbusAdapter::claimForTask() { m_gate.claim(); }

modbus_t *ModbusAdapter::beginOperation(const ModbusConnection &connection, TaskGate::Ends ends)
{
    m_gate.begin(ends);
    return connection.context;
}

void ModbusAdapter::takeTiming(modbus_t *context, const LinkTiming &timing)
{
    m_link.setTiming(timing);
    // What libmodbus waits for itself: the TCP handshake (modbus_connect) and, on a serial
    // line, the reply it reads once its first byte came (modbus_receive_confirmation), the
    // rest of it byte by byte. Given before the connect, which waits by it already.
    uint32_t seconds = 0, microseconds = 0;
    responseTimeout(timing.responseTimeoutMs(), seconds, microseconds);
    modbus_set_response_timeout(context, seconds, microseconds);
    if (RtuFrame::isRtu(context)) {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(timing.byteTimeout).count();
        modbus_set_byte_timeout(context, uint32_t(us / 1000000), uint32_t(us % 1000000));
    }
}

TaskGate::Ends ModbusAdapter::leftRead(const ModbusConnection &connection, bool endsOnStop)
{
    TaskGate::Ends ends;
    ends.onStop = endsOnStop;
    ends.replyWait = TcpFrame::isTcp(connection.context);
    return ends;
}

bool ModbusAdapter::waitAbandoned() const { return m_gate.waitAbandoned(runState() == RunStopRequested); }

bool ModbusAdapter::sendsNoMore() const
{
    return m_gate.sendsNoMore(m_link.owesWait(), runState() == RunStopRequested);
}

bool ModbusAdapter::endedByLeave(int error) const { return error == ECANCELED && m_gate.left(); }

int ModbusAdapter::undone(int failures, int count) const { return failures > 0 || !m_gate.left() ? count : 0; }

int ModbusAdapter::readResult(int failures) const
{
    return failures == 0 && m_gate.left() ? TaskResult::ended : failures;
}

void ModbusAdapter::closeMeterConnection(Meter *meter)
{
    if (!meter)
        return;
    const ModbusConnection connection = meter->connection();
    meter->closeConnection();
    // The device the connect claimed, not the one the COM number names now: its link may
    // have gone with an unplugged adapter or been pointed at another device meanwhile.
    if (connection.context)
        ComPortClaims::release(connection.portClaim);
}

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
    if (transfersHalted()) {
        errno = ECANCELED;
        return -1;
    }
    switch (functionCode) {
    case 3:
        // A count no request can carry fails without traffic, as libmodbus fails it.
        if (m_splitRead.send(m_link, context, address, count) == -1)
            return -1;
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

// ---- connect and identify ----

int ModbusAdapter::connectMeter(Meter *meter, const IniSetting &setting)
{
    beginOperation(ModbusConnection());
    int result = 1;
    QList<int> families;
    if (setting.commonSetting.meterModel == MeterFamily::Automatic) {
        if (AppSetting *app = AppSetting::instance())
            families = app->modelTable().keys();
    } else {
        families << setting.commonSetting.meterModel;
    }
    for (int family : qAsConst(families)) {
        meter->setModel(family);
        meter->loadBaseRegisterMap();
        if (setting.commonSetting.connectWay == 0)
            result = connectRtu(meter, setting.modbusCommonSetting, setting.modbusRTUSetting);
        else
            result = connectTcp(meter, setting.modbusCommonSetting, setting.modbusTCPSetting);
        if (result == 0)
            break;
        QThread::msleep(connectRetryPauseMs);
    }
    return result;
}

int ModbusAdapter::identify(Meter *meter, modbus_t *context, QString &failure, QString &serialNumber)
{
    struct Step
    {
        const char *key;
        const char *readFailure;
    };
    const Step steps[] = {{"MODEL_INITIAL", "Modbus Read Model Failed: "},
                          {"FIRMWARE_VERSION", "Modbus Read Firmware Version failed: "},
                          {"SERIAL_NUMBER", "Modbus Read Serial Number failed: "}};
    for (int i = 0; i < 3; ++i) {
        const RegisterDefinition d = meter->registerDefinitionByName(QString::fromLatin1(steps[i].key));
        QVector<quint16> words(qMax(d.count, 1), 0);
        // Noise or a bad frame says nothing of the meter: once the link has waited out the
        // failed read, it is read once more. Silence and a refusal fail the connect at once.
        int read = readBlock(context, 3, d.address, d.count, words.data(), nullptr);
        if (read == -1 && LinkResync::isLineFault(errno))
            read = readBlock(context, 3, d.address, d.count, words.data(), nullptr);
        if (read == -1) {
            failure = QString::fromLatin1(steps[i].readFailure) + errorText(errno);
            return 1;
        }
        const QString text =
            m_translator->decodeRegisters(words.constData(), qMax(d.count, 0), d.dataType, 999).toString();
        if (i == 0 && meter->checkModelCode(text).code != 0) {
            failure = QStringLiteral("Meter Model Not Matched!");
            return 1;
        }
        if (i == 1 && meter->checkFirmwareVersion(text).code != 0) {
            failure = QStringLiteral("Meter Firmware Version Not Supported!");
            return 1;
        }
        if (i == 2)
            serialNumber = text;
    }
    return 0;
}

// The steps both links end in, on a context just connected and given its response time-out:
// the meter is identified on it and, when it is the meter sought, gets the connection, its
// serial number, the setting it was reached with and its firmware's register map, and the
// adapter turns idle. Otherwise the context is closed and freed, and failure says why.
int ModbusAdapter::identifyAndStore(Meter *meter, ModbusConnection connection, IniSetting stored, QString &failure,
                                    QString &serialNumber)
{
    if (identify(meter, connection.context, failure, serialNumber) != 0) {
        modbus_close(connection.context);
        modbus_free(connection.context);
        return 1;
    }
    connection.connected = true;
    stored.commonSetting.meterModel = meter->model();
    meter->setConnection(connection);
    meter->setSerialNumber(serialNumber);
    meter->setSetting(stored);
    meter->loadRegisterMap();
    m_plan = PagePlan(); // the register map was just rebuilt
    setRunState(RunIdle);
    return 0;
}

int ModbusAdapter::connectRtu(Meter *meter, const ModbusCommonSetting &common, const ModbusRTUSetting &rtu)
{
    const QString comStr = QStringLiteral("Com") + QString::number(rtu.comNum);
    const QString device = ComPortMap::devicePath(rtu.comNum);
    auto finish = [&](const QString &message) {
        emit modbusRtuConnectResult(comStr, ReturnMsg::failure(message), meter->model(), QString(), rtu);
        return 1;
    };
    const QString connectFailed = QStringLiteral("Modbus Connection Failed: ");
    if (device.isEmpty())
        return finish(connectFailed + errorText(ENOENT));
    // One opener per port: a second device key on an open port fails here, cleanly.
    const ComPortClaim claim = ComPortClaims::claim(device);
    if (!claim.isValid())
        return finish(connectFailed + errorText(QFileInfo::exists(device) ? EBUSY : ENOENT));

    // libmodbus opens the device claimed, not the link, which may name another by now.
    modbus_t *context = modbus_new_rtu(claim.devicePath.toUtf8().constData(), rtu.baudRate, parityCharacter(rtu.parity),
                                       8, stopBits(rtu.parity));
    if (!context) {
        const int error = errno;
        ComPortClaims::release(claim);
        return finish(connectFailed + errorText(error));
    }
    modbus_set_slave(context, rtu.slaveAddress);
    takeTiming(context, LinkTiming::serial(rtu.baudRate, responseTimeoutMs(common.timeout)));
    if (const int error = openRtu(context, claim, rtu.baudRate)) {
        modbus_free(context);
        ComPortClaims::release(claim);
        return finish(connectFailed + errorText(error));
    }

    QString failure, serialNumber;
    ModbusConnection connection;
    connection.context = context;
    connection.comNumber = rtu.comNum;
    connection.portClaim = claim;
    IniSetting stored;
    stored.commonSetting.connectWay = 0;
    stored.modbusCommonSetting = common;
    stored.modbusRTUSetting = rtu;
    if (identifyAndStore(meter, connection, stored, failure, serialNumber) != 0) {
        ComPortClaims::release(claim);
        return finish(failure);
    }
    emit modbusRtuConnectResult(comStr, ReturnMsg{0, QStringLiteral("Modbus RTU Connection Success!")}, meter->model(),
                                serialNumber, rtu);
    return 0;
}

int ModbusAdapter::connectTcp(Meter *meter, const ModbusCommonSetting &common, const ModbusTCPSetting &tcp)
{
    auto finish = [&](const QString &message) {
        emit modbusTcpConnectResult(tcp.ipAddress, ReturnMsg::failure(message), meter->model(), QString(), tcp);
        return 1;
    };
    const QString connectFailed = QStringLiteral("Modbus Connection Failed: ");
    modbus_t *context = modbus_new_tcp(tcp.ipAddress.toUtf8().constData(), tcp.portNum);
    if (!context)
        return finish(connectFailed + errorText(errno));
    modbus_set_slave(context, tcp.unitId);
    // The handshake is waited for as long as a reply: a meter behind a VPN or a cellular
    // router may take a second or more to take the connection.
    takeTiming(context, LinkTiming::network(responseTimeoutMs(common.timeout)));
    if (modbus_connect(context) != 0) {
        const int error = errno;
        modbus_free(context);
        return finish(connectFailed + errorText(error));
    }

    QString failure, serialNumber;
    ModbusConnection connection;
    connection.context = context;
    connection.ipAddress = tcp.ipAddress;
    IniSetting stored;
    stored.commonSetting.connectWay = 1;
    stored.modbusCommonSetting = common;
    stored.modbusTCPSetting = tcp;
    if (identifyAndStore(meter, connection, stored, failure, serialNumber) != 0)
        return finish(failure);
    emit modbusTcpConnectResult(tcp.ipAddress, ReturnMsg{0, QStringLiteral("Modbus TCP Connection Success!")},
                                meter->model(), serialNumber, tcp);
    return 0;
}

int ModbusAdapter::openRtu(modbus_t *context, const ComPortClaim &claim, int baudRate)
{
    if (modbus_connect(context) != 0)
        return errno;
    const int fd = modbus_get_socket(context);
    // A device node replaced since the claim is another device, claimed by nobody.
    int error = claim.isDeviceOf(fd) ? 0 : EBUSY;
    // libmodbus knows the speeds of the POSIX constants only and opens the line at 9600
    // for any other: such a speed is set on the line it opened.
    if (error == 0 && !SerialPort::isStandardSpeed(baudRate) && !SerialPort::setCustomSpeed(fd, baudRate))
        error = errno != 0 ? errno : EINVAL;
    if (error != 0)
        modbus_close(context);
    return error;
}

int ModbusAdapter::connectTryAllSerialSettings(Meter *meter, IniSetting &setting)
{
    if (setting.commonSetting.connectWay != 0)
        return connectMeter(meter, setting);
    for (int baud : SettingRanges::baudRates) {
        for (int parity = 0; parity <= 3; ++parity) {
            setting.modbusRTUSetting.slaveAddress = 1;
            setting.modbusRTUSetting.baudRate = baud;
            setting.modbusRTUSetting.parity = parity;
            setting.modbusTCPSetting = ModbusTCPSetting();
            setting.customizeSetting = CustomizeSetting();
            if (connectMeter(meter, setting) == 0)
                return 0;
        }
    }
    return 1;
}

// ---- page reads and writes ----

const ModbusAdapter::PagePlan &ModbusAdapter::pagePlan(Meter *meter, const QVector<PageReadInfo> &blocks,
                                                       const QVector<int> &registerIds)
{
    if (m_plan.meter == meter && m_plan.blocks == blocks && m_plan.registerIds == registerIds)
        return m_plan;
    m_plan = PagePlan();
    m_plan.meter = meter;
    m_plan.blocks = blocks;
    m_plan.registerIds = registerIds;
    m_plan.definitions.reserve(registerIds.size());
    for (int id : registerIds)
        m_plan.definitions << meter->registerDefinition(id);
    for (const PageReadInfo &block : blocks) {
        QVector<int> members;
        for (int i = 0; i < m_plan.definitions.size(); ++i) {
            const RegisterDefinition &d = m_plan.definitions[i];
            // Wholly inside the block, and read with the block's function code.
            if (d.readFunctionCode == block.functionCode && d.count >= 0 && d.address >= block.startAddress
                && d.address + d.count <= block.startAddress + block.count)
                members << i;
        }
        // Stored in ascending id order (a stable sort keeps a repeated id's later value last):
        // the value cache is a map by id, and neighbouring inserts share their path there.
        std::stable_sort(members.begin(), members.end(), [&](int a, int b) { return registerIds[a] < registerIds[b]; });
        m_plan.members << members;
    }
    return m_plan;
}

void ModbusAdapter::prepareValueLines(MeterModel model)
{
    if (m_plan.lineHeads.size() == m_plan.registerIds.size() && m_plan.lineOrder.size() == m_plan.members.size())
        return;
    m_plan.lineHeads.clear();
    m_plan.masked.clear();
    for (int id : qAsConst(m_plan.registerIds)) {
        m_plan.lineHeads << RegisterKeys::name(model, id) + QStringLiteral(" is ");
        m_plan.masked << HiddenRegisters::isHidden(model, id);
    }
    m_plan.lineOrder.clear();
    for (const QVector<int> &members : qAsConst(m_plan.members)) {
        QVector<int> order(members.size());
        for (int p = 0; p < order.size(); ++p)
            order[p] = p;
        std::sort(order.begin(), order.end(), [&](int a, int b) { return members[a] < members[b]; });
        m_plan.lineOrder << order;
    }
}

int ModbusAdapter::readPage(Meter *meter, const QVector<PageReadInfo> &blocks, const QVector<int> &registerIds)
{
    const ModbusConnection connection = meter->connection();
    modbus_t *context = beginOperation(connection, leftRead(connection, false));
    const PagePlan &plan = pagePlan(meter, blocks, registerIds);
    if (ValueLines::enabled())
        prepareValueLines(meter->model());

    // Blocks of holding registers go out as a request and a reply apart: while the meter
    // answers one block, the block before it is decoded and stored, so decoding adds next
    // to nothing to the time on the wire. Other blocks are read with the plain call.
    int failures = 0;
    int pending = -1; // the block read last, not yet decoded
    const auto storePending = [&] {
        if (pending >= 0)
            storeBlock(meter, plan, pending, m_blockBuffers[pending % 2]);
        pending = -1;
    };
    for (int b = 0; b < blocks.size(); ++b) {
        // A halted read, or one left while it waited out a failed block, ends with the block
        // already on the wire; the rest count as failed. So does a read left once a block of it
        // has failed: over TCP a failure owes the line no wait to end, and each further
        // block of a meter that has stopped answering would cost the next page a time-out.
        // A read left before any block of it failed is no failure: its page is gone.
        if (sendsNoMore() || (failures > 0 && waitAbandoned())) {
            failures += undone(failures, blocks.size() - b);
            break;
        }
        const PageReadInfo &block = blocks[b];
        BlockBuffer &buffer = m_blockBuffers[b % 2];
        const int size = qMax(block.count, 1);
        int rc = -1;
        int error = ENOTCONN;
        if (block.functionCode == 3 && SplitRegisterRead::suits(context, block.count)) {
            buffer.words.fill(0, size);
            rc = m_splitRead.send(m_link, context, block.startAddress, block.count);
            error = errno;
            storePending();
            if (rc != -1) {
                rc = m_splitRead.receive(m_link, context, buffer.words.data());
                error = errno;
            }
        } else {
            storePending();
            if (block.functionCode == 3)
                buffer.words.fill(0, size);
            else
                buffer.bits.fill(0, size);
            if (context) {
                rc = readBlock(context, block.functionCode, block.startAddress, block.count, buffer.words.data(),
                               buffer.bits.data());
                error = errno;
            }
        }
        if (rc == -1 && endedByLeave(error)) {
            // The reply wait its page change ended (a network link): the block is not read,
            // and counts as failed only in a read that has failed already.
            failures += undone(failures, blocks.size() - b);
            break;
        }
        if (rc == -1) {
            ++failures;
            qCDebug(lcComm).noquote().nospace()
                << "Start Address : " << block.startAddress << " Read Failed : " << errorText(error) << "!";
            continue;
        }
        pending = b;
    }
    storePending();
    return readResult(failures);
}

void ModbusAdapter::storeBlock(Meter *meter, const PagePlan &plan, int blockIndex, const BlockBuffer &buffer)
{
    const PageReadInfo &block = plan.blocks[blockIndex];
    const QVector<int> &members = plan.members[blockIndex];
    if (members.isEmpty())
        return;
    m_decoded.clear(); // keeps its capacity from one block to the next
    for (int i : members) {
        const RegisterDefinition &d = plan.definitions[i];
        const int position = d.address - block.startAddress;
        const QVariant value = block.functionCode == 3
            ? m_translator->decodeRegisters(buffer.words.constData(), d.count, d.dataType, position)
            : m_translator->decodeBits(buffer.bits.constData(), d.count, d.dataType, position);
        m_decoded.append(ModbusValuePair(plan.registerIds[i], value));
    }
    // Prepared by readPage when the lines are on; switched on in the middle of a read, they
    // start with the next one.
    if (ValueLines::enabled() && plan.lineOrder.size() == plan.members.size()) {
        for (int p : plan.lineOrder[blockIndex]) {
            const int i = members[p];
            if (plan.masked[i])
                m_valueLines.add(plan.lineHeads[i], HiddenRegisters::mask());
            else
                m_valueLines.add(plan.lineHeads[i], m_decoded[p].second);
        }
        m_valueLines.write();
    }
    meter->updateValues(m_decoded);
}

int ModbusAdapter::readRegister(const ModbusConnection &connection, const RegisterDefinition &d, QVariant &value)
{
    return readValue(beginOperation(connection), d, value);
}

int ModbusAdapter::writeRegister(const ModbusConnection &connection, const RegisterDefinition &d, const QVariant &value)
{
    return writeValue(beginOperation(connection), d, value);
}

int ModbusAdapter::readValue(modbus_t *context, const RegisterDefinition &d, QVariant &value)
{
    QVector<quint16> words;
    return readValue(context, d, value, words);
}

int ModbusAdapter::readValue(modbus_t *context, const RegisterDefinition &d, QVariant &value, QVector<quint16> &held)
{
    if (!context || d.count < 0)
        return 1;
    switch (d.readFunctionCode) {
    case 3: {
        QVector<quint16> words(qMax(d.count, 1), 0);
        if (readBlock(context, 3, d.address, d.count, words.data(), nullptr) == -1)
            return 1;
        value = m_translator->decodeRegisters(words.constData(), d.count, d.dataType, 999);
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
        return pdu && pdu->writeRegisters(m_link, context, d.address, d.count, words.constData()) != -1 ? 0 : 1;
    }
    case 5: {
        PduTransfer *pdu = pduTransfer(context);
        return pdu && pdu->writeBit(m_link, context, d.address, value.toInt() != 0) != -1 ? 0 : 1;
    }
    default:
        return 1;
    }
}

int ModbusAdapter::updatePage(Meter *meter, QVector<ModbusValuePair> values)
{
    modbus_t *context = beginOperation(meter->connection());
    const MeterModel model = meter->model();
    int total = 0;
    for (const ModbusValuePair &pair : qAsConst(values)) {
        // Halted: neither the next write nor the read-back of the last one goes out.
        if (sendsNoMore())
            return total + 1;
        const RegisterDefinition d = meter->registerDefinition(pair.first);
        const int writeFailed = writeValue(context, d, pair.second);
        const int writeError = errno;
        if (sendsNoMore())
            return total + writeFailed + 1;
        QThread::msleep(readBackPauseMs);
        QVariant readBack;
        QVector<quint16> held;
        const int readFailed = readValue(context, d, readBack, held);
        const QString readText = readBack.toString().toLower();
        const QString writeText = pair.second.toString();
        const bool matched = readFailed == 0 && ReadBack::holdsWritten(*m_translator, d, held, readBack, pair.second);
        // The pair of lines belongs to the per-value output; for a value the meter did not
        // take they are the failure's only trace and are written with the operation's lines.
        const QLoggingCategory &category = matched ? lcCommValues() : lcComm();
        if (category.isDebugEnabled()) {
            const bool hidden = HiddenRegisters::isHidden(model, pair.first);
            qCDebug(category).noquote() << "readValue is " + (hidden ? HiddenRegisters::mask() : readText);
            qCDebug(category).noquote() << "writeValue is " + (hidden ? HiddenRegisters::mask() : writeText);
        }
        if (!matched) {
            total += writeFailed + readFailed + 1;
            continue;
        }
        // What the meter holds decides: it took the write, whatever became of its reply.
        if (writeFailed)
            qCDebug(lcComm).noquote().nospace()
                << "Address : " << d.address << " Write Reply Lost : " << errorText(writeError)
                << ", the read-back holds the value written!";
        meter->setValue(pair.first, pair.second);
    }
    return total;
}

int ModbusAdapter::writeValues(Meter *meter, QVector<ModbusValuePair> values)
{
    modbus_t *context = beginOperation(meter->connection());
    int total = 0;
    for (const ModbusValuePair &pair : qAsConst(values)) {
        if (sendsNoMore())
            return total + 1;
        total += writeValue(context, meter->registerDefinition(pair.first), pair.second);
        if (!transfersHalted())
            QThread::msleep(writePauseMs);
    }
    return total;
}

// ---- log reads ----

QVector<ModbusValuePair> ModbusAdapter::readLogWindow(Meter *meter, modbus_t *context,
                                                      QVector<ModbusValuePair> &control, const QVariant &pointerValue,
                                                      const QVector<int> &fields, int firstWord, int &failures)
{
    const MeterModel model = meter->model();
    control[0].second = pointerValue;
    qCDebug(lcCommValues).noquote() << pointerValue.toString();
    errno = 0; // a write refused before any transfer leaves it so
    const int pointerFailed = writeValue(context, meter->registerDefinition(control[0].first), pointerValue);
    // A transfer its page change ended is no failure (the read ends before its next record).
    const bool pointerLeft = pointerFailed && endedByLeave(errno);
    if (!pointerLeft)
        failures += pointerFailed;
    if (!transfersHalted() && !pointerFailed)
        QThread::msleep(logPointerPauseMs);

    // The window is read only after its own pointer went through: a pointer the meter may
    // not have taken leaves the window holding the record asked for before, which must
    // never pass for this one. The record is then left undelivered, decoded from no words,
    // as a failed window read leaves it, and the window counts as not read.
    const RegisterDefinition window = meter->registerDefinition(control[1].first);
    const int windowWords = qMax(window.count, 0);
    QVector<quint16> words(qMax(windowWords, 1), 0);
    if (pointerFailed) {
        if (!pointerLeft) {
            ++failures;
            qCDebug(lcComm).noquote().nospace()
                << "Pointer " << pointerValue.toString() << " Write Failed : its record is not read!";
        }
    } else if (!context || windowWords == 0) {
        ++failures;
    } else if (readBlock(context, 3, window.address, window.count, words.data(), nullptr) == -1
               && !endedByLeave(errno)) {
        ++failures;
    }

    const bool linesOn = ValueLines::enabled();
    QVector<ModbusValuePair> values;
    int position = firstWord;
    for (int id : fields) {
        const RegisterDefinition d = meter->registerDefinition(id);
        const int count = qMax(d.count, 0);
        QVariant value; // a field reaching past the window gets no value, never words from outside it
        if (position + count <= windowWords)
            value = m_translator->decodeRegisters(words.constData(), count, d.dataType, position);
        if (linesOn)
            m_valueLines.add(RegisterKeys::name(model, id) + QStringLiteral(" is "),
                             HiddenRegisters::shown(model, id, value));
        values.append(ModbusValuePair(id, value));
        position += count;
    }
    if (linesOn) {
        QStringList shown;
        for (const ModbusValuePair &pair : qAsConst(values))
            shown << QString::number(pair.first) + QLatin1Char(':') + pair.second.toString();
        m_valueLines.add(shown.join(QLatin1Char(' ')));
        m_valueLines.write();
    }
    return values;
}

int ModbusAdapter::readDataLog(Meter *meter, QVector<ModbusValuePair> control, const QVector<int> &fields,
                               const int &startNum, const int &readNum)
{
    const ModbusConnection connection = meter->connection();
    modbus_t *context = beginOperation(connection, leftRead(connection, true));
    meter->clearDataLogRecords();
    if (control.size() < 2)
        return readNum > 0 ? 1 : 0;
    QVector<int> recordFields;
    recordFields << RegisterKeys::id(meter->model(), QStringLiteral("LOG1_FIRST_TIME")) << fields;
    const QString prefix = control[0].second.toString().left(8);
    int total = 0;
    for (int i = 0; i < readNum; ++i) {
        if (sendsNoMore())
            return readResult(total + undone(total, 1));
        const int n = startNum + i;
        const QString pointer = prefix + QStringLiteral("%1").arg(uint(n), 8, 16, QLatin1Char('0'));
        LogRecord record;
        record.recordNumber = n;
        record.fieldValues = readLogWindow(meter, context, control, pointer, recordFields, 2, total);
        meter->appendDataLogRecord(record);
        if (runState() == RunStopRequested)
            return readResult(total);
    }
    return readResult(total);
}

int ModbusAdapter::readEventLog(Meter *meter, QVector<ModbusValuePair> control, const QVector<int> &fields,
                                const int &startNum, const int &readNum)
{
    // Once asked for, an event-log read runs: its page shows its records until they are in.
    TaskGate::Ends ends;
    ends.unrun = false;
    modbus_t *context = beginOperation(meter->connection(), ends);
    meter->clearEventRecords();
    if (control.size() < 2)
        return readNum > 0 ? 1 : 0;
    int total = 0;
    int remaining = qMax(readNum, 0);
    int current = startNum;
    while (remaining != 0) {
        if (sendsNoMore())
            return readResult(total + undone(total, 1));
        const int batch = qMin(remaining, 10);
        remaining -= batch;
        const QString pointer = QStringLiteral("%1%2")
                                    .arg(uint(current), 4, 16, QLatin1Char('0'))
                                    .arg(uint(batch), 4, 16, QLatin1Char('0'));
        const QVector<ModbusValuePair> values = readLogWindow(meter, context, control, pointer, fields, 0, total);
        for (int k = 0; k < batch; ++k) {
            LogRecord record;
            record.recordNumber = current + k;
            record.fieldValues = values.mid(5 * k, 5);
            meter->appendEventRecord(record);
        }
        current += batch;
    }
    return readResult(total);
}

int ModbusAdapter::readDualLog(Meter *meter, QVector<ModbusValuePair> control, const QVector<int> &fields,
                               const int &readNum)
{
    const ModbusConnection connection = meter->connection();
    modbus_t *context = beginOperation(connection, leftRead(connection, true));
    meter->clearDualRecords();
    if (control.size() < 2)
        return readNum > 0 ? 1 : 0;
    // The pointer is written by its register's data type: a number register gets the
    // record number itself, a text register its four hexadecimal digits.
    const bool numberPointer = meter->registerDefinition(control[0].first).dataType == DataType::Int32;
    int total = 0;
    int n = 1;
    while (n <= readNum) {
        if (sendsNoMore())
            return readResult(total + undone(total, 1));
        const QVariant pointer = numberPointer ? QVariant(n)
                                               : QVariant(QStringLiteral("%1").arg(uint(n), 4, 16, QLatin1Char('0')));
        const QVector<ModbusValuePair> values = readLogWindow(meter, context, control, pointer, fields, 0, total);
        const int batch = (readNum - n >= 5) ? 5 : readNum - n + 1;
        for (int k = 0; k < batch; ++k) {
            LogRecord record;
            record.recordNumber = n + k;
            record.fieldValues = values.mid(9 * k, 9);
            meter->appendDualRecord(record);
        }
        if (runState() == RunStopRequested)
            return readResult(total);
        n += batch;
    }
    return readResult(total);
}
