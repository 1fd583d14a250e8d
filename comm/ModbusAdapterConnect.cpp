// Connect and identify: one attempt per family over RTU or TCP, the meter identified on the
// link it opened, and the link's timing made for every later wait.
#include "comm/ModbusAdapter.h"

#include "comm/CommLogging.h"
#include "comm/LinkResync.h"
#include "comm/RtuFrame.h"
#include "comm/Translator.h"
#include "config/AppSetting.h"
#include "config/SettingCodec.h"
#include "config/SettingRanges.h"
#include "meter/Meter.h"
#include "platform/ComPortClaims.h"
#include "platform/ComPortMap.h"
#include "platform/SerialPort.h"
#include "platform/StreamSocket.h"

#include <QFileInfo>
#include <QThread>

#include <chrono>

#include <cerrno>

namespace {

// A failed connect attempt says why in the debug output: nothing receives its signal, and
// the meter's tab shows only that it did not connect. link names the port or address, and
// family the family tried (an automatic connect tries two).
void logConnectFailure(const QString &link, MeterModel family, const QString &message)
{
    qCDebug(lcComm).noquote().nospace() << link << " (" << SettingCodec().modelToText(family)
                                        << ") Connect Failed : " << message;
}

} // namespace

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

void ModbusAdapter::takeTiming(modbus_t *context, const LinkTiming &timing)
{
    m_link.setTiming(timing);
    // What libmodbus waits for itself: on a serial line, the reply it reads once its first
    // byte came (modbus_receive_confirmation), the rest of it byte by byte. Given before the
    // link is used.
    uint32_t seconds = 0, microseconds = 0;
    responseTimeout(timing.responseTimeoutMs(), seconds, microseconds);
    modbus_set_response_timeout(context, seconds, microseconds);
    if (RtuFrame::isRtu(context)) {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(timing.byteTimeout).count();
        modbus_set_byte_timeout(context, uint32_t(us / 1000000), uint32_t(us % 1000000));
    }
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
        logConnectFailure(comStr, meter->model(), message);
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
        logConnectFailure(tcp.ipAddress + QLatin1Char(':') + QString::number(tcp.portNum), meter->model(), message);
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
    // The connection is made here and handed to libmodbus, whose own connect reports every
    // failed handshake as refused: the debug output names the system's cause ("No route to
    // host" for a meter switched off, "Connection timed out", "Connection refused").
    const int socket = StreamSocket::connectTo(tcp.ipAddress.toUtf8().constData(), tcp.portNum,
                                               m_link.timing().responseTimeoutMs());
    if (socket < 0) {
        const int error = errno;
        modbus_free(context);
        return finish(connectFailed + errorText(error));
    }
    modbus_set_socket(context, socket);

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
