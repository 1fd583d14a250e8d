#include "config/MeterListFile.h"

#include "config/AppSetting.h"
#include "config/ConfigLogging.h"
#include "config/JsonValues.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

#include <cmath>
#include <limits>

const char *const MeterListFile::emptyNameAddText = "Empty Device Name Detected, Add Failed!";
const char *const MeterListFile::identicalNameAddText = "Identical Device Name Detected, Add Failed!";
const char *const MeterListFile::emptyNameUpdateText = "Empty Device Name Detected, Update Failed!";
const char *const MeterListFile::identicalNameUpdateText = "Identical Device Name Detected, Update Failed!";

namespace {

const char *const notExistText = "The meter you select does not exist.";

QMutex refusalMutex;
MeterListFile::RefusalHandler refusalHandler;

void refuse(const char *text)
{
    MeterListFile::RefusalHandler handler;
    {
        QMutexLocker lock(&refusalMutex);
        handler = refusalHandler;
    }
    if (handler)
        handler(QString::fromLatin1(text));
    else
        qCDebug(lcConfig).noquote() << text;
}

void debugText(const char *text) { qCDebug(lcConfig).noquote() << text; }

using JsonValues::toInt;
using JsonValues::toText;

QString nameOf(const QJsonValue &element)
{
    return element.isObject() ? toText(element.toObject().value(QStringLiteral("name"))) : QString();
}

bool hasName(const QJsonValue &element, const QString &name)
{
    if (!element.isObject())
        return false;
    const QJsonValue v = element.toObject().value(QStringLiteral("name"));
    return v.isString() && v.toString() == name;
}

// The array position of the device at list position index (the list holds the object
// elements only); -1 when there is none.
int arrayPosition(const QJsonArray &array, int index)
{
    if (index < 0)
        return -1;
    int listPosition = 0;
    for (int i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject())
            continue;
        if (listPosition == index)
            return i;
        ++listPosition;
    }
    return -1;
}

// The saved device object with the written members set over it: an object member that both
// hold is merged the same way, every other member of the saved object is kept as it was, so
// members this version does not know (a hand-written file, a later version's) survive an edit.
QJsonObject mergedDevice(QJsonObject saved, const QJsonObject &written)
{
    for (auto it = written.begin(); it != written.end(); ++it) {
        const QJsonValue old = saved.value(it.key());
        if (old.isObject() && it.value().isObject())
            saved.insert(it.key(), mergedDevice(old.toObject(), it.value().toObject()));
        else
            saved.insert(it.key(), it.value());
    }
    return saved;
}

enum class ReadResult { Read, Missing, Failed };

// Reads the whole file. A missing file reads as empty content.
ReadResult readContent(QByteArray &content)
{
    QFile file(MeterListFile::filePath());
    if (!file.exists())
        return ReadResult::Missing;
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        return ReadResult::Failed;
    content = file.readAll();
    file.close();
    return ReadResult::Read;
}

// Writes the whole document at once, so a failed write leaves the old file whole.
void writeDocument(const QJsonDocument &document)
{
    QSaveFile file(MeterListFile::filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        debugText("Failed to open file.");
        return;
    }
    file.write(document.toJson(QJsonDocument::Indented));
    if (!file.commit())
        debugText("Failed to write file.");
}

} // namespace

void MeterListFile::setRefusalHandler(const RefusalHandler &handler)
{
    QMutexLocker lock(&refusalMutex);
    refusalHandler = handler;
}

MeterListFile::MeterListFile() = default;

QString MeterListFile::filePath()
{
    return AppSetting::instance()->filePath(BaseFolder, QStringLiteral("settings.json"));
}

QVector<QPair<QString, IniSetting>> MeterListFile::meterList()
{
    load();
    return m_devices;
}

void MeterListFile::load()
{
    QVector<QPair<QString, IniSetting>> devices;
    QByteArray content;
    if (readContent(content) == ReadResult::Read) {
        const QJsonDocument document = QJsonDocument::fromJson(content);
        if (document.isArray()) {
            for (const QJsonValue &element : document.array()) {
                if (element.isObject())
                    devices.append(deviceFromObject(element.toObject()));
            }
        } else if (document.isObject()) {
            devices.append(deviceFromObject(document.object()));
        }
    }
    m_devices = devices;
}

QJsonObject MeterListFile::deviceObject(const IniSetting &setting, const QString &name) const
{
    QJsonObject common;
    common.insert(QStringLiteral("scanRate"), setting.modbusCommonSetting.scanRate);
    common.insert(QStringLiteral("timeout"), setting.modbusCommonSetting.timeout);

    QJsonObject rtu;
    rtu.insert(QStringLiteral("baudRate"), setting.modbusRTUSetting.baudRate);
    rtu.insert(QStringLiteral("comNum"), setting.modbusRTUSetting.comNum);
    rtu.insert(QStringLiteral("parity"), m_codec.parityToJson(setting.modbusRTUSetting.parity));
    rtu.insert(QStringLiteral("slaveAddress"), setting.modbusRTUSetting.slaveAddress);

    QJsonObject tcp;
    tcp.insert(QStringLiteral("ipAddress"), setting.modbusTCPSetting.ipAddress);
    tcp.insert(QStringLiteral("portNum"), setting.modbusTCPSetting.portNum);
    tcp.insert(QStringLiteral("unitId"), setting.modbusTCPSetting.unitId);

    QJsonObject device;
    device.insert(QStringLiteral("connectWay"), m_codec.connectWayToJson(setting.commonSetting.connectWay));
    device.insert(QStringLiteral("modbusCommonSetting"), common);
    device.insert(QStringLiteral("modbusRTUSetting"), rtu);
    device.insert(QStringLiteral("modbusTCPSetting"), tcp);
    device.insert(QStringLiteral("model"), m_codec.modelToJson(setting.commonSetting.meterModel));
    device.insert(QStringLiteral("name"), name);
    return device;
}

QPair<QString, IniSetting> MeterListFile::deviceFromObject(const QJsonObject &object) const
{
    IniSetting s;
    s.commonSetting.meterModel = m_codec.modelFromText(toText(object.value(QStringLiteral("model"))));
    s.commonSetting.connectWay = m_codec.connectWayFromText(toText(object.value(QStringLiteral("connectWay"))));

    const QJsonObject common = object.value(QStringLiteral("modbusCommonSetting")).toObject();
    s.modbusCommonSetting.scanRate = toInt(common.value(QStringLiteral("scanRate")));
    s.modbusCommonSetting.timeout = toInt(common.value(QStringLiteral("timeout")));

    const QJsonObject rtu = object.value(QStringLiteral("modbusRTUSetting")).toObject();
    s.modbusRTUSetting.comNum = toInt(rtu.value(QStringLiteral("comNum")));
    s.modbusRTUSetting.slaveAddress = toInt(rtu.value(QStringLiteral("slaveAddress")));
    s.modbusRTUSetting.baudRate = toInt(rtu.value(QStringLiteral("baudRate")));
    s.modbusRTUSetting.parity = m_codec.parityFromText(toText(rtu.value(QStringLiteral("parity"))));

    const QJsonObject tcp = object.value(QStringLiteral("modbusTCPSetting")).toObject();
    s.modbusTCPSetting.ipAddress = toText(tcp.value(QStringLiteral("ipAddress")));
    s.modbusTCPSetting.unitId = toInt(tcp.value(QStringLiteral("unitId")));
    s.modbusTCPSetting.portNum = toInt(tcp.value(QStringLiteral("portNum")));

    return qMakePair(toText(object.value(QStringLiteral("name"))), s);
}

void MeterListFile::addMeter(const IniSetting &setting, const QString &name)
{
    if (name.isEmpty()) {
        refuse(emptyNameAddText);
        return;
    }
    const QJsonObject device = deviceObject(setting, name);

    QByteArray content;
    if (readContent(content) == ReadResult::Failed) {
        debugText("Failed to open file.");
        return;
    }
    QJsonDocument document;
    if (content.isEmpty()) {
        document = QJsonDocument(QJsonArray{device});
    } else {
        QJsonParseError error;
        document = QJsonDocument::fromJson(content, &error);
        if (error.error != QJsonParseError::NoError) {
            debugText("Failed to parse JSON.");
            return;
        }
        if (document.isArray()) {
            QJsonArray array = document.array();
            for (const QJsonValue &element : array) {
                if (hasName(element, name)) {
                    refuse(identicalNameAddText);
                    return;
                }
            }
            array.append(device);
            document = QJsonDocument(array);
        } else {
            debugText("Invalid JSON format.");
        }
    }
    writeDocument(document);
}

void MeterListFile::updateMeter(int index, const IniSetting &setting, const QString &name, const QString &currentName)
{
    if (name.isEmpty()) {
        refuse(emptyNameUpdateText);
        return;
    }
    const QJsonObject device = deviceObject(setting, name);

    QByteArray content;
    const ReadResult read = readContent(content);
    if (read == ReadResult::Failed) {
        debugText("Failed to open file.");
        return;
    }
    if (content.isEmpty()) {
        // No device to replace: the file is left in the written form of an empty list.
        debugText(notExistText);
        writeDocument(QJsonDocument(QJsonArray()));
        return;
    }
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError) {
        debugText("Failed to parse JSON.");
        return;
    }
    if (!document.isArray()) {
        debugText("Invalid JSON format.");
        writeDocument(document);
        return;
    }
    QJsonArray array = document.array();
    const int position = arrayPosition(array, index);
    // The list may have changed since the dialog was opened: act only on the same device.
    if (position < 0 || nameOf(array.at(position)) != currentName) {
        debugText(notExistText);
        return;
    }
    for (int i = 0; i < array.size(); ++i) {
        if (i != position && hasName(array.at(i), name)) {
            refuse(identicalNameUpdateText);
            return;
        }
    }
    array.replace(position, mergedDevice(array.at(position).toObject(), device));
    writeDocument(QJsonDocument(array));
}

void MeterListFile::removeMeter(int index, const QString &deviceName)
{
    QByteArray content;
    const ReadResult read = readContent(content);
    if (read == ReadResult::Failed) {
        debugText(notExistText);
        return;
    }
    if (content.isEmpty()) {
        // No device to remove: the file is left in the written form of an empty list.
        debugText(notExistText);
        writeDocument(QJsonDocument(QJsonArray()));
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError) {
        debugText("Failed to parse JSON.");
        return;
    }
    if (document.isObject()) {
        // A single device object lists as one device; removing it leaves an empty array.
        if (index == 0 && nameOf(QJsonValue(document.object())) == deviceName) {
            writeDocument(QJsonDocument(QJsonArray()));
        } else {
            debugText(notExistText);
        }
        return;
    }
    QJsonArray array = document.array();
    const int position = arrayPosition(array, index);
    if (position < 0 || nameOf(array.at(position)) != deviceName) {
        debugText(notExistText);
        return;
    }
    array.removeAt(position);
    writeDocument(QJsonDocument(array));
}
