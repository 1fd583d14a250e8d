#pragma once

#include "meter/IniSetting.h"

#include <QJsonObject>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

class QEvent;
class QLabel;
class QTableWidget;
class QWidget;
class WARNING;

// The start window's saved-device table: one row per device of "settings.json", in file
// order, with a tick box, the name, "Remove" and "Update". It opens the add-device and
// edit-device dialogs and the removal question, and reads the file again whenever one of
// them reports back. Row i addresses device i of the list as last read.
class SavedDeviceTable : public QObject
{
    Q_OBJECT

public:
    using DeviceList = QVector<QPair<QString, IniSetting>>;

    // table: the form's table, in the window the dialogs open beside; the object is a child
    // of the table.
    explicit SavedDeviceTable(QTableWidget *table);
    ~SavedDeviceTable() override;

    // Reads the device list again and rebuilds the rows; every tick is cleared.
    void refreshMeterTable();
    // The devices of the ticked rows, in row order.
    DeviceList getSelectedMeter() const;
    // Why the ticked devices cannot be connected (the first that cannot: a model the program
    // does not know, a scan rate or port outside its range); empty when they all can.
    QString refusalOfSelected() const;

public slots:
    void buttonAddMeterClickEvent();
    void removeMeterAtIdx(int idx);
    void buttonUpdateMeterClickEvent(int idx);

private:
    // Gives the rows in view (and the first rows) their cell widgets.
    void addVisibleRowWidgets();
    void addRowWidgets(int row);
    // Says over the empty table why the file cannot be read, or hides the words.
    void showReadProblem(const QString &problem);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QTableWidget *table;
    QWidget *viewport;
    QLabel *readProblemLabel = nullptr;
    DeviceList meterVec;
    QVector<QJsonObject> savedObjects; // as they stand in the file, row by row
    WARNING *warningWindow = nullptr;
};
