#include "config/AppSetting.h"
#include "config/JsonValues.h"

#include "config/SettingCodec.h"
#include "meter/FamilyDescriptor.h"
#include "meter/RegisterKeys.h"
#include "platform/ComPortMap.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <cmath>
#include <limits>

const char *const AppSetting::missingParseFolderText = "Missing Parse Folder, Please Check Application Integrity!";
const char *const AppSetting::missingUserFolderText = "Missing User Folder, Please Check Application Integrity!";
const char *const AppSetting::missingSettingFileText = "Missing User Setting File, Please Check Application Integrity!";
const char *const AppSetting::settingFileNotWrittenText =
    "Failed to Write User Setting File, Please Check File Permissions!";

namespace {

AppSetting *settingObject = nullptr;
bool settingDestroyed = false;

const char *const settingFileName = "setting.ini";

// The 13 keys of "setting.ini", in the order they are read and written, each with the
// field of the setting it holds: a number or a text. A customize file's devices use the
// same groups and keys.
struct IniKey
{
    const char *name;
    int32_t *(*number)(IniSetting &);
    QString *(*text)(IniSetting &);
};

const IniKey iniKeys[] = {
    {"CommonSetting/MeterModel", [](IniSetting &s) { return &s.commonSetting.meterModel; }, nullptr},
    {"CommonSetting/ConnectWay", [](IniSetting &s) { return &s.commonSetting.connectWay; }, nullptr},
    {"ModbusCommonSetting/Timeout", [](IniSetting &s) { return &s.modbusCommonSetting.timeout; }, nullptr},
    {"ModbusCommonSetting/ScanRate", [](IniSetting &s) { return &s.modbusCommonSetting.scanRate; }, nullptr},
    {"ModbusRTUSetting/ComNum", [](IniSetting &s) { return &s.modbusRTUSetting.comNum; }, nullptr},
    {"ModbusRTUSetting/SlaveAddress", [](IniSetting &s) { return &s.modbusRTUSetting.slaveAddress; }, nullptr},
    {"ModbusRTUSetting/BaudRate", [](IniSetting &s) { return &s.modbusRTUSetting.baudRate; }, nullptr},
    {"ModbusRTUSetting/Parity", [](IniSetting &s) { return &s.modbusRTUSetting.parity; }, nullptr},
    {"ModbusTCPSetting/IpAddress", nullptr, [](IniSetting &s) { return &s.modbusTCPSetting.ipAddress; }},
    {"ModbusTCPSetting/UnitId", [](IniSetting &s) { return &s.modbusTCPSetting.unitId; }, nullptr},
    {"ModbusTCPSetting/PortNum", [](IniSetting &s) { return &s.modbusTCPSetting.portNum; }, nullptr},
    {"CustomizeSetting/Active", [](IniSetting &s) { return &s.customizeSetting.active; }, nullptr},
    {"CustomizeSetting/SettingFile", nullptr, [](IniSetting &s) { return &s.customizeSetting.settingFile; }},
};

// A whole decimal number gives its value; anything else (absent, empty, text) gives 0.
int iniInt(const QSettings &ini, const QString &key)
{
    bool ok = false;
    const int value = ini.value(key).toString().trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString iniText(const QSettings &ini, const QString &key) { return ini.value(key).toString(); }

// The setting a "setting.ini" holds; nothing of an earlier setting survives.
IniSetting readSettingFile(const QString &path)
{
    const QSettings ini(path, QSettings::IniFormat);
    IniSetting s;
    for (const IniKey &key : iniKeys) {
        const QString name = QString::fromLatin1(key.name);
        if (key.number)
            *key.number(s) = iniInt(ini, name);
        else
            *key.text(s) = iniText(ini, name);
    }
    return s;
}

// Takes a copy: the fields are reached through the table's accessors, as when reading.
void writeSettingKeys(QSettings &ini, IniSetting s)
{
    for (const IniKey &key : iniKeys) {
        const QString name = QString::fromLatin1(key.name);
        if (key.number)
            ini.setValue(name, *key.number(s));
        else
            ini.setValue(name, *key.text(s));
    }
}

using JsonValues::toInt;
using JsonValues::toText;

// A device of a customize file: its groups and keys are those of "setting.ini" but for the
// customize group, which a device does not hold.
IniSetting customizeDevice(const QJsonObject &device)
{
    IniSetting s;
    for (const IniKey &key : iniKeys) {
        const QStringList path = QString::fromLatin1(key.name).split(QLatin1Char('/'));
        if (path.first() == QLatin1String("CustomizeSetting"))
            continue;
        const QJsonValue value = device.value(path.first()).toObject().value(path.last());
        if (key.number)
            *key.number(s) = toInt(value);
        else
            *key.text(s) = toText(value);
    }
    return s;
}

} // namespace

AppSetting::AppSetting() { initialize(); }

AppSetting *AppSetting::instance()
{
    // Made on first use, so static initialisers elsewhere may use it too.
    if (!settingObject && !settingDestroyed)
        settingObject = new AppSetting;
    return settingObject;
}

void AppSetting::destroyInstance()
{
    delete settingObject;
    settingObject = nullptr;
    settingDestroyed = true;
}

ReturnMsg AppSetting::initialize()
{
    // The base folder is taken once, at the first load: the current directory then. Later
    // loads keep it, as the current directory is never changed in between.
    return initializeAt(m_basePath.isEmpty() ? QDir::currentPath() : m_basePath);
}

ReturnMsg AppSetting::initializeAt(const QString &baseFolder)
{
    m_basePath = QDir::cleanPath(QDir(baseFolder).absolutePath());
    ComPortMap::setPortsFolder(m_basePath + QStringLiteral("/User/Ports"));

    const QDir base(m_basePath);
    if (!QFileInfo::exists(base.filePath(QStringLiteral("Parse"))))
        return ReturnMsg::failure(QString::fromLatin1(missingParseFolderText));
    if (!QFileInfo::exists(base.filePath(QStringLiteral("User"))))
        return ReturnMsg::failure(QString::fromLatin1(missingUserFolderText));
    const QString settingPath = filePath(UserFolder, QString::fromLatin1(settingFileName));
    if (!QFileInfo::exists(settingPath))
        return ReturnMsg::failure(QString::fromLatin1(missingSettingFileText));
    // The output folders, made only in a working folder: a start in any other folder (the
    // build folder, a home folder) leaves it as it was. A failed creation is found when
    // something is written there.
    for (const QString &folder : {QStringLiteral("Downloaded Configuration Files"), QStringLiteral("Export")}) {
        if (!QFileInfo::exists(base.filePath(folder)))
            base.mkdir(folder);
    }

    loadSettingFile(settingPath);

    m_modelTable.clear();
    for (const MeterModel model : FamilyRegistry::families()) {
        const FamilyDescriptor *family = FamilyRegistry::find(model);
        if (!family->modelCode.isEmpty())
            m_modelTable.insert(
                model, ModelEntry{family->modelCode, family->modelName, family->displayName, family->iconPath});
    }
    return ReturnMsg::ok();
}

void AppSetting::loadSettingFile(const QString &path) { m_lastSetting = readSettingFile(path); }

ReturnMsg AppSetting::saveSetting()
{
    const QString path = filePath(UserFolder, QString::fromLatin1(settingFileName));
    if (!QFileInfo(path).isFile())
        return ReturnMsg::failure(QString::fromLatin1(missingSettingFileText));

    IniSetting written = m_lastSetting;
    written.modbusTCPSetting.ipAddress = SettingCodec().normalizeIpAddress(written.modbusTCPSetting.ipAddress);
    {
        QSettings ini(path, QSettings::IniFormat);
        writeSettingKeys(ini, written);
        // QSettings writes through a temporary file and a rename, so a failure keeps the old file.
        ini.sync();
        if (ini.status() == QSettings::AccessError)
            return ReturnMsg::failure(QString::fromLatin1(settingFileNotWrittenText));
    }
    // The status keeps only the first error, and reading the file counts: a file QSettings
    // could not wholly parse (a byte-order mark, a line before the first section) reads as
    // a FormatError however the write went, and hides a failed write behind it. So the
    // save's result is what the file holds now.
    if (!(readSettingFile(path) == written))
        return ReturnMsg::failure(QString::fromLatin1(settingFileNotWrittenText));
    return ReturnMsg::ok();
}

QString AppSetting::folderPath(const FolderKind &kind) const
{
    switch (kind) {
    case DownloadedConfigFolder:
        return m_basePath + QStringLiteral("/Downloaded Configuration Files/");
    case ExportFolder:
        return m_basePath + QStringLiteral("/Export/");
    case ParseFolder:
        return m_basePath + QStringLiteral("/Parse/");
    case UserFolder:
        return m_basePath + QStringLiteral("/User/");
    case CustomizeFolder:
        return m_basePath + QStringLiteral("/User/Customize/");
    case BaseFolder:
    default:
        return m_basePath;
    }
}

QString AppSetting::filePath(const FolderKind &kind, const QString &fileName) const
{
    QString folder = folderPath(kind);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + fileName;
}

IniSetting AppSetting::lastSetting() const { return m_lastSetting; }

void AppSetting::setLastSetting(const IniSetting &setting) { m_lastSetting = setting; }

CustomizeSetting AppSetting::customizeSetting() const { return m_lastSetting.customizeSetting; }

QMap<int, ModelEntry> AppSetting::modelTable() const { return m_modelTable; }

MeterModel AppSetting::meterModel() const { return m_lastSetting.commonSetting.meterModel; }

int AppSetting::connectWay() const { return m_lastSetting.commonSetting.connectWay; }

ModbusCommonSetting AppSetting::modbusCommonSetting() const { return m_lastSetting.modbusCommonSetting; }

ModbusRTUSetting AppSetting::modbusRTUSetting() const { return m_lastSetting.modbusRTUSetting; }

ModbusTCPSetting AppSetting::modbusTCPSetting() const { return m_lastSetting.modbusTCPSetting; }

void AppSetting::setMeterModel(const MeterModel &model) { m_lastSetting.commonSetting.meterModel = model; }

void AppSetting::setConnectWay(const int &connectWay) { m_lastSetting.commonSetting.connectWay = connectWay; }

void AppSetting::setModbusCommonSetting(const ModbusCommonSetting &setting)
{
    m_lastSetting.modbusCommonSetting = setting;
}

void AppSetting::setModbusRTUSetting(const ModbusRTUSetting &setting) { m_lastSetting.modbusRTUSetting = setting; }

void AppSetting::setModbusTCPSetting(const ModbusTCPSetting &setting) { m_lastSetting.modbusTCPSetting = setting; }

void AppSetting::setCustomizeSetting(const CustomizeSetting &setting) { m_lastSetting.customizeSetting = setting; }

QMap<QString, IniSetting> AppSetting::readCustomizeFile(const QString &fileName) const
{
    QMap<QString, IniSetting> devices;
    if (fileName.isEmpty())
        return devices;
    QFile file(filePath(CustomizeFolder, fileName));
    if (!QFileInfo(file.fileName()).isFile())
        return devices;
    // The file must be writable as well as readable, as the device list has always required.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Text))
        return devices;
    const QByteArray content = file.readAll();
    file.close();

    const QJsonObject top = QJsonDocument::fromJson(content).object();
    for (auto it = top.constBegin(); it != top.constEnd(); ++it)
        devices.insert(it.key(), customizeDevice(it.value().toObject()));
    return devices;
}

QStringList AppSetting::customizeFileList() const
{
    const QDir folder(folderPath(CustomizeFolder));
    if (!folder.exists())
        return QStringList();
    return folder.entryList({QStringLiteral("*.json")});
}

QString AppSetting::registerName(const MeterModel &model, const int &registerId) const
{
    return RegisterKeys::name(model, registerId);
}

int AppSetting::registerId(const MeterModel &model, const QString &keyName) const
{
    return RegisterKeys::id(model, keyName);
}

SettingDescription AppSetting::describeSetting(const IniSetting &setting) const
{
    static const char *const connectionTexts[] = {"Modbus RTU", "Modbus TCP"};
    static const char *const parityTexts[] = {"None 1", "None 2", "Odd", "Even"};
    const auto pick = [](const char *const *texts, int count, int code) {
        return (code >= 0 && code < count) ? QString::fromLatin1(texts[code]) : QStringLiteral("N/A");
    };

    SettingDescription d;
    const FamilyDescriptor *family = FamilyRegistry::find(setting.commonSetting.meterModel);
    d.modelText = family ? family->displayName : QStringLiteral("N/A");
    d.connectionText = pick(connectionTexts, 2, setting.commonSetting.connectWay);
    d.commonItems.insert(QStringLiteral("Scan Rate"), QString::number(setting.modbusCommonSetting.scanRate));
    d.commonItems.insert(QStringLiteral("Time Out"), QString::number(setting.modbusCommonSetting.timeout));
    d.rtuItems.insert(QStringLiteral("Baud Rate"), QString::number(setting.modbusRTUSetting.baudRate));
    d.rtuItems.insert(QStringLiteral("Slave Address"), QString::number(setting.modbusRTUSetting.slaveAddress));
    d.rtuItems.insert(QStringLiteral("Com"), QString::number(setting.modbusRTUSetting.comNum));
    d.rtuItems.insert(QStringLiteral("Parity"), pick(parityTexts, 4, setting.modbusRTUSetting.parity));
    d.tcpItems.insert(QStringLiteral("IP Address"), setting.modbusTCPSetting.ipAddress);
    d.tcpItems.insert(QStringLiteral("Unit ID"), QString::number(setting.modbusTCPSetting.unitId));
    d.tcpItems.insert(QStringLiteral("Modbus Port"), QString::number(setting.modbusTCPSetting.portNum));
    return d;
}

QString AppSetting::currentDateText() const { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

QString AppSetting::currentTimestampText() const { return QString::number(QDateTime::currentSecsSinceEpoch()); }

namespace {

// The settings exist before main runs, loaded from the current directory. Defined last, so
// that the texts above are made before it runs.
struct CreateAppSetting
{
    CreateAppSetting() { AppSetting::instance(); }
} createAppSetting;

} // namespace
