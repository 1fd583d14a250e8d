#include "config/MeterListFile.h"

#include "config/AppSetting.h"
#include "config/ConfigLogging.h"
#include "config/JsonValues.h"

#include <QDebug>
#include <QDir>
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

QString listPath() { return QDir::toNativeSeparators(MeterListFile::filePath()); }

const char *const notMendedText = " Nothing is written to it until it is mended.";

// Where and why the content is no JSON, as the user finds it in an editor: the line and
// the column (in characters) of the fault, and Qt's reason.
QString parseProblem(const QByteArray &content, const QJsonParseError &error)
{
    // Qt's offset lies just past the character it stopped at.
    const QByteArray before = content.left(qMax(0, error.offset - 1));
    const int lineStart = before.lastIndexOf('\n') + 1;
    const int line = before.count('\n') + 1;
    const int column = QString::fromUtf8(before.mid(lineStart)).size() + 1;
    return QStringLiteral("The saved device list %1 cannot be read: line %2, column %3: %4.")
               .arg(listPath())
               .arg(line)
               .arg(column)
               .arg(error.errorString())
        + QLatin1String(notMendedText);
}

QString openProblem()
{
    return QStringLiteral("The saved device list %1 cannot be read: it cannot be opened as a file.").arg(listPath())
        + QLatin1String(notMendedText);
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
    QVector<QJsonObject> objects;
    m_readProblem.clear();
    QByteArray content;
    const ReadResult read = readContent(content);
    if (read == ReadResult::Failed) {
        m_readProblem = openProblem();
    } else if (read == ReadResult::Read && !content.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(content, &error);
        if (error.error != QJsonParseError::NoError) {
            m_readProblem = parseProblem(content, error);
        } else if (document.isArray()) {
            for (const QJsonValue &element : document.array()) {
                if (element.isObject())
                    objects.append(element.toObject());
            }
        } else if (document.isObject()) {
            objects.append(document.object());
        }
    }
    for (const QJsonObject &object : objects)
        devices.append(deviceFromObject(object));
    m_devices = devices;
    m_objects = objects;
}

QString MeterListFile::modelRefusal(const QJsonObject &device)
{
    const QJsonValue model = device.value(QStringLiteral("model"));
    if (model.isUndefined() || model.isNull() || (model.isString() && SettingCodec().isModelText(model.toString())))
        return QString();
    const QString shown = model.isString()
        ? model.toString()
        : QString::fromUtf8(QJsonDocument(QJsonArray{model}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    return QStringLiteral("Device \"%1\" : the model \"%2\" is not known! A model is one of VANTRELXV3, "
                          "VANTRELMV4, OVRIDCEV and AUTO, or named as its Parse folder: VantrelXV3, VantrelMV4, "
                          "OvriDCEV.")
        .arg(toText(device.value(QStringLiteral("name"))), shown);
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

bool MeterListFile::addMeter(const IniSetting &setting, const QString &name)
{
    m_readProblem.clear();
    if (name.isEmpty()) {
        refuse(emptyNameAddText);
        return true;
    }
    const QJsonObject device = deviceObject(setting, name);

    QByteArray content;
    if (readContent(content) == ReadResult::Failed) {
        debugText("Failed to open file.");
        m_readProblem = openProblem();
        return false;
    }
    QJsonDocument document;
    if (content.isEmpty()) {
        document = QJsonDocument(QJsonArray{device});
    } else {
        QJsonParseError error;
        document = QJsonDocument::fromJson(content, &error);
        if (error.error != QJsonParseError::NoError) {
            debugText("Failed to parse JSON.");
            m_readProblem = parseProblem(content, error);
            return false;
        }
        if (document.isArray()) {
            QJsonArray array = document.array();
            for (const QJsonValue &element : array) {
                if (hasName(element, name)) {
                    refuse(identicalNameAddText);
                    return true;
                }
            }
            array.append(device);
            document = QJsonDocument(array);
        } else {
            debugText("Invalid JSON format.");
        }
    }
    writeDocument(document);
    return true;
}

bool MeterListFile::updateMeter(int index, const IniSetting &setting, const QString &name, const QString &currentName)
{
    return updateMeterMembers(index, deviceObject(setting, name), name, currentName);
}

bool MeterListFile::updateMeterMembers(int index, const QJsonObject &changes, const QString &name,
                                       const QString &currentName)
{
    m_readProblem.clear();
    if (name.isEmpty()) {
        refuse(emptyNameUpdateText);
        return true;
    }
    QJsonObject device = changes;
    device.insert(QStringLiteral("name"), name);

    QByteArray content;
    const ReadResult read = readContent(content);
    if (read == ReadResult::Failed) {
        debugText("Failed to open file.");
        m_readProblem = openProblem();
        return false;
    }
    if (content.isEmpty()) {
        // No device to replace: the file is left in the written form of an empty list.
        debugText(notExistText);
        writeDocument(QJsonDocument(QJsonArray()));
        return true;
    }
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError) {
        debugText("Failed to parse JSON.");
        m_readProblem = parseProblem(content, error);
        return false;
    }
    if (!document.isArray()) {
        debugText("Invalid JSON format.");
        writeDocument(document);
        return true;
    }
    QJsonArray array = document.array();
    const int position = arrayPosition(array, index);
    // The list may have changed since the dialog was opened: act only on the same device.
    if (position < 0 || nameOf(array.at(position)) != currentName) {
        debugText(notExistText);
        return true;
    }
    for (int i = 0; i < array.size(); ++i) {
        if (i != position && hasName(array.at(i), name)) {
            refuse(identicalNameUpdateText);
            return true;
        }
    }
    array.replace(position, mergedDevice(array.at(position).toObject(), device));
    writeDocument(QJsonDocument(array));
    return true;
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
