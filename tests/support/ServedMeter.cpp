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
    ctx = modbus_new_tcp("127.0.0.1", sim->tcpPort());
    if (!ctx || modbus_connect(ctx) != 0) {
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

QVector<quint16> ServedMeter::words(int address, int count) const
{
    QVector<quint16> w(count);
    if (modbus_read_registers(ctx, address, count, w.data()) != count)
        return {};
    return w;
}
