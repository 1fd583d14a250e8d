#include "support/ServedMeter.h"

#include "meter/FamilyDescriptor.h"
#include "meter/Meter.h"
#include "meter/RegisterKeys.h"

#include <QFile>
#include <QJsonDocument>

ServedMeter::~ServedMeter()
{
    if (ctx) {
        modbus_close(ctx);
        modbus_free(ctx);
    }
}

bool ServedMeter::connectContext()
{
    if (ctx) {
        modbus_close(ctx);
        modbus_free(ctx);
    }
    ctx = modbus_new_tcp("127.0.0.1", sim->tcpPort());
    if (!ctx)
        return false;
    modbus_set_response_timeout(ctx, uint32_t(replyTimeoutMs / 1000), uint32_t(replyTimeoutMs % 1000) * 1000);
    return modbus_connect(ctx) == 0;
}

bool ServedMeter::open(int familyNumber, const QString &firmwareVersion, const QString &modelCode)
{
    family = familyNumber;
    SimulatedMeter::Options o;
    o.family = familyNumber;
    o.firmware = firmwareVersion;
    o.modelCode = modelCode;
    sim.reset(new SimulatedMeter(o));
    if (!sim->start()) {
        error = sim->errorText();
        return false;
    }
    if (!connectContext()) {
        error = QStringLiteral("cannot connect to the simulated meter");
        return false;
    }
    const FamilyDescriptor *descriptor = FamilyRegistry::find(familyNumber);
    if (!descriptor) {
        error = QStringLiteral("no such family");
        return false;
    }
    firmware = firmwareVersion.isEmpty() ? descriptor->sampleFirmware : firmwareVersion;
    Meter meter;
    meter.setModel(familyNumber);
    meter.loadBaseRegisterMap();
    if (meter.checkFirmwareVersion(firmware).code == 0)
        meter.loadRegisterMap();
    map = meter.registerMap();
    QFile file(QStringLiteral(QV_TESTSUPPORT_DATA_DIR "/Parse/") + descriptor->parseFolder + QLatin1Char('/')
               + descriptor->parseFolder + QStringLiteral("_Parse.json"));
    if (file.open(QIODevice::ReadOnly))
        parse = QJsonDocument::fromJson(file.readAll()).object();
    if (parse.isEmpty()) {
        error = QStringLiteral("no Parse JSON for the family");
        return false;
    }
    return true;
}

RegisterDefinition ServedMeter::definition(const QString &key) const
{
    return map.value(RegisterKeys::id(family, key));
}

QVector<quint16> ServedMeter::words(int address, int count)
{
    QVector<quint16> w(count);
    if (modbus_read_registers(ctx, address, count, w.data()) != count) {
        connectContext();
        return {};
    }
    return w;
}

bool ServedMeter::writeWords(int address, const QVector<quint16> &w)
{
    if (modbus_write_registers(ctx, address, w.size(), w.constData()) != w.size()) {
        connectContext();
        return false;
    }
    return true;
}

bool ServedMeter::writeWord(int address, quint16 word)
{
    if (modbus_write_register(ctx, address, word) != 1) {
        connectContext();
        return false;
    }
    return true;
}
