#pragma once

#include "config/ModelEntry.h"
#include "config/SettingDescription.h"
#include "meter/IniSetting.h"
#include "meter/MeterModel.h"
#include "meter/ReturnMsg.h"

#include <QMap>
#include <QString>
#include <QStringList>

// A folder of the working folder. A fixed underlying type, so any int is a valid value
// (values outside 0 to 5 stand for the base folder).
enum FolderKind : int {
    BaseFolder = 0,             // the base folder itself, no trailing "/"
    DownloadedConfigFolder = 1, // "/Downloaded Configuration Files/"
    ExportFolder = 2,           // "/Export/"
    ParseFolder = 3,            // "/Parse/"
    UserFolder = 4,             // "/User/"
    CustomizeFolder = 5,        // "/User/Customize/"
};

// The application settings: the working-folder layout, the last-used connection setting
// ("User/setting.ini"), the model table, customize files and register name and id
// conversion. One object exists, made before main from the current directory.
//
// Files are always opened by their absolute path below the base folder; the process's
// current directory is never changed, since pool threads open files too.
class AppSetting
{
public:
    static AppSetting *instance();
    // Deletes the object; instance() returns null afterwards. Nothing in the program calls it.
    static void destroyInstance();

    // Loads the base folder (see initializeAt): at the first load the current directory,
    // afterwards the base folder taken then (or given to initializeAt since).
    ReturnMsg initialize();
    // Takes the given absolute folder as the base folder: checks "Parse", "User" and
    // "User/setting.ini", creates the missing output folders, loads "setting.ini" and fills
    // the model table; a failed check changes nothing on disk. Tests point the settings at
    // a temporary folder with it.
    ReturnMsg initializeAt(const QString &baseFolder);

    // The base folder followed by the folder's text; any other kind gives the base folder.
    QString folderPath(const FolderKind &kind) const;
    // The absolute path of a file in a folder of the working folder.
    QString filePath(const FolderKind &kind, const QString &fileName) const;

    IniSetting lastSetting() const;
    void setLastSetting(const IniSetting &setting);
    CustomizeSetting customizeSetting() const;
    QMap<int, ModelEntry> modelTable() const;
    MeterModel meterModel() const;
    int connectWay() const;
    ModbusCommonSetting modbusCommonSetting() const;
    ModbusRTUSetting modbusRTUSetting() const;
    ModbusTCPSetting modbusTCPSetting() const;
    void setMeterModel(const MeterModel &model);
    void setConnectWay(const int &connectWay);
    void setModbusCommonSetting(const ModbusCommonSetting &setting);
    void setModbusRTUSetting(const ModbusRTUSetting &setting);
    void setModbusTCPSetting(const ModbusTCPSetting &setting);
    void setCustomizeSetting(const CustomizeSetting &setting);

    // Writes the last setting to "User/setting.ini". Code 1 when the file is missing (it is
    // never created) or could not be written.
    ReturnMsg saveSetting();

    // The devices of a customize file in "User/Customize/", ordered by name.
    QMap<QString, IniSetting> readCustomizeFile(const QString &fileName) const;
    // The "*.json" entries of "User/Customize/".
    QStringList customizeFileList() const;

    // Register key names and ids of a family (safe from any thread).
    QString registerName(const MeterModel &model, const int &registerId) const;
    int registerId(const MeterModel &model, const QString &keyName) const;

    SettingDescription describeSetting(const IniSetting &setting) const;

    QString currentDateText() const;      // local date, "yyyy-MM-dd"
    QString currentTimestampText() const; // whole seconds since 1970-01-01 00:00 UTC

    // Message texts.
    static const char *const missingParseFolderText;
    static const char *const missingUserFolderText;
    static const char *const missingSettingFileText;
    static const char *const settingFileNotWrittenText;

private:
    AppSetting();
    void loadSettingFile(const QString &path);

    QString m_basePath;
    IniSetting m_lastSetting;
    QMap<int, ModelEntry> m_modelTable;
};
