#pragma once

#include "config/SettingCodec.h"
#include "meter/IniSetting.h"

#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

// The saved device list "settings.json" in the base folder: a JSON array of named
// connection settings. Every operation reads the whole file and, when it changes
// something, rewrites all of it at once (indented, members sorted, LF line ends), so a
// failed write leaves the old file whole. GUI thread only.
class MeterListFile
{
public:
    // Shows a refusal the user must see (an empty or a repeated device name). The shell
    // installs one that opens a warning window; by default the text goes to the debug output.
    using RefusalHandler = std::function<void(const QString &text)>;
    static void setRefusalHandler(const RefusalHandler &handler);

    MeterListFile();

    // Loads the file and returns the devices in file order.
    QVector<QPair<QString, IniSetting>> meterList();
    void load();

    // Appends a device; refuses an empty name or one another device holds. False when the
    // file cannot be read (readProblem): nothing is written over it.
    bool addMeter(const IniSetting &setting, const QString &name);
    // Writes the setting and the name over the device at the list position index, provided it
    // is still the device named currentName (the one the dialog was opened for); the members
    // of its object that this version does not write are kept as they were.
    // False when the file cannot be read (readProblem): nothing is written over it.
    bool updateMeter(int index, const IniSetting &setting, const QString &name, const QString &currentName);
    // As updateMeter, with only the members in changes written over the saved object (an
    // object member merged the same way); every other member stays as it stands in the file.
    bool updateMeterMembers(int index, const QJsonObject &changes, const QString &name, const QString &currentName);
    // Removes the device at the list position index, provided it is still named deviceName.
    // Update and remove leave an empty or missing file as an empty list ("[" and "]").
    void removeMeter(int index, const QString &deviceName);

    // Why the file could not be read at the last load or change (not JSON, or no device
    // list): its path, where (line and column) and why; empty when it was read or is missing.
    QString readProblem() const { return m_readProblem; }

    // The saved objects of the last load, in list order, as they stand in the file.
    QVector<QJsonObject> savedObjects() const { return m_objects; }

    // Why a saved device object names no model the program knows, or empty: a text that is
    // neither a model's nor a Parse folder's name ("VANTRELZV9"), or a value that is no
    // text. An absent model (or null, as a model outside the table is written) is automatic.
    static QString modelRefusal(const QJsonObject &device);

    // The device object written for a setting and a name, and the setting read from one.
    QJsonObject deviceObject(const IniSetting &setting, const QString &name) const;
    QPair<QString, IniSetting> deviceFromObject(const QJsonObject &object) const;

    // The file's path.
    static QString filePath();

    // Refusal and diagnostic texts.
    static const char *const emptyNameAddText;
    static const char *const identicalNameAddText;
    static const char *const emptyNameUpdateText;
    static const char *const identicalNameUpdateText;

private:
    SettingCodec m_codec;
    QVector<QPair<QString, IniSetting>> m_devices;
    QVector<QJsonObject> m_objects;
    QString m_readProblem;
};
