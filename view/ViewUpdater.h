#pragma once

#include "meter/ModbusValuePair.h"
#include "meter/RegisterDefinition.h"
#include "templates/ItemInfo.h"
#include "templates/TableCellInfo.h"
#include "view/MeterMode.h"
#include "view/ModuleSlot.h"
#include "view/PrimaryRatios.h"
#include "view/RestrictionValues.h"

#include <QDateTime>
#include <QHash>
#include <QLayout>
#include <QPointer>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <memory>

class CommonRestrictor;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableView;
class QWidget;

// The meter window's presenter of the page on display. It keeps the page's
// ItemInfoMap (read and edited value per register), writes read values into the
// page's widgets through the filler of the page kind, wires the editors of a
// page to the tracking slots and edit rules once after the page's first read,
// and owns the family's restrictor, whose state the fillers and rules read.
//
// Items are found by object name: the container of an item is named by its
// register id in decimal and holds the caption "name" and the editor "value";
// the item's Parse JSON keys are dynamic properties of "value".
class ViewUpdater : public QObject
{
    Q_OBJECT

public:
    ViewUpdater(QObject *parent, QWidget *pageArea, int model);
    ~ViewUpdater() override;

    void setItemInfoMap(const ItemInfoMap &map);
    ItemInfoMap itemInfoMap() const;
    RestrictionValues restrictionValues() const;
    void setRestrictionValues(const RestrictionValues &values);
    MeterMode meterMode() const;
    // Appends the implied writes of the pending writes; returns the rules that fired.
    int appendDependentWrites(QVector<ModbusValuePair> &writes);
    // The connected meter's register map (after its firmware patches): implied
    // writes are limited to the registers it holds, and a text setting's field takes
    // no more characters than its register holds.
    void setRegisterMap(const RegisterMap &map);
    // The writes of a plain setting page's edited items, in ascending register
    // id; the items of one named bit register (their "bitmapName") are written
    // once, with the last edited item's bit string, after the other items, in
    // ascending name order. A bit item without a name writes its own register.
    QVector<ModbusValuePair> editedWrites(QWidget *page) const;
    // The family restrictor (owned; never null).
    const CommonRestrictor *restrictorObject() const { return restrictor.get(); }

    void updatePage(const QString &pageName, const QVector<ModbusValuePair> &values, const int &kind, QWidget *page);
    void trackPage(const QVector<ModbusValuePair> &values, const int &kind, QWidget *page);

    // True for "IO11", "IO21", "IO31", "IO12", "IO22", "IO32" when that slot holds a module.
    static bool isModuleFitted(const QString &slotName, const QVector<ModuleSlot> &moduleList);
    // A phasor from its real and imaginary parts: (angle in [0, 360), magnitude).
    static QPair<float, float> toPolar(float re, float im);
    // One caption line of a phasor page: the caption, then the value in blue.
    static QString phasorTextLine(const QString &caption, const QString &value);
    // Records a data log of used registers and sectors can hold.
    static int maxRecordCount(int usedSpace, int sectors);

    // Fillers, by page kind.
    void updateSettingPage(const QVector<ModbusValuePair> &values, QWidget *page);
    void updateParaPage(const QVector<ModbusValuePair> &values, QWidget *page);
    void updateDataLogSettingPage(const QVector<ModbusValuePair> &values, QWidget *page);
    void updateDataLogPage(const QVector<ModbusValuePair> &values, QWidget *page);
    void updateEventPage(const QVector<ModbusValuePair> &values, QWidget *page);
    void updateDualPage(const QVector<ModbusValuePair> &values, QWidget *page);
    void updateNumberPage(const QVector<ModbusValuePair> &values, QWidget *page);
    void updateBarChartPage(const QVector<ModbusValuePair> &values, QWidget *page);
    void updatePolarChartPage(const QVector<ModbusValuePair> &values, QWidget *page);
    void updateTablePage(const QVector<ModbusValuePair> &values, QWidget *page);

    // Trackers, by page kind.
    void trackSettingPage(const QVector<ModbusValuePair> &values, QWidget *page);
    // Connects an address item's edit to the edit tracking; the edit, or none.
    QWidget *trackAddressEdit(QWidget *container);
    void trackParaPage(QWidget *page);
    void trackDataLogSettingPage(QWidget *page);
    void trackDataLogPage(QWidget *page);
    void trackEventPage(QWidget *page);

    // Handlers of the selection and log pages.
    void showSpaceWarning();
    void writeParaList(int maxSpace, int usedSpace, QVector<int> valueVec);
    void writeDataLogList(int maxSpace, int usedSpace, QVector<int> valueVec);
    void writeSectors(QString text);
    void writeLogMode(int id);
    void writeInterval(QString text);
    void writeAfterTime(QDateTime dateTime);
    void writeStartTime(QDateTime dateTime);
    void writeEndTime(QDateTime dateTime);
    void enableDataLogStart(int index);
    void enableEventStart(int index);

signals:
    void sendMsg(QString msg);

public slots:
    void comboValueChanged(QString text);
    void comboBitmapValueChanged(QString text);
    void checkValueChanged(int state);
    void checkBitmapValueChanged(int state);
    void editValueChanged(QString text);
    void rbuttonValueChanged(int id);
    void rButtonBitmapValueChanged(int id);
    void timeEditValueChanged(QDateTime dateTime);
    void spinBoxValueChanged(QString valueStr);
    void valueSpecialRestriction(QString value, QComboBox *combo);
    void valueSpecialRestriction(QString value, QSpinBox *spin);
    void enableSpecialRestriction(QString value, QComboBox *combo);
    void enableSpecialRestriction(int id, QButtonGroup *buttonGrp);
    void enableSpecialRestriction(QString value, QSpinBox *spin);
    void rangeSpecialRestriction(QString value, QLineEdit *edit);
    void checkDisableRestriction(int state, QCheckBox *check);
    void checkDisableRestriction(QComboBox *check);
    void checkEnableRestriction(int state, QCheckBox *check);

private:
    // The scaling of a line edit that names a dependent item.
    struct DependentScaling
    {
        int dependentValue = 0;
        QString key;     // the dependent value in decimal: the key of every table
        float k = 1.0f;  // primary ratio factor
        int divisor = 1; // from a valueTable entry holding "/"
        bool divides = false;
        int decimals = 3;
        bool hasValueTable = false;
        bool hasRange = false; // a rangeTable entry holding "~"
        QString rangeMin, rangeMax;
        bool fixedRange = false; // 4096-step item
    };

    void createRestrictor();
    DependentScaling dependentScaling(const QObject *edit) const;
    void fillLineEdit(QLineEdit *edit, QWidget *container, const QVariant &value);
    // One item of a setting page; items the independent wiring locks are disabled while locked.
    void showSettingValue(QWidget *container, int kind, const QVariant &value, bool locked);

    // Steps of a reading table page: a status label beside the tables, the cells of one register.
    void showTableStatusLabel(QWidget *page, int id, int kind, const QVariant &value, const TableCellMap &cells);
    void fillTableCell(QTableView *view, const TableCellInfo &cell, int id, int kind, const QVariant &value,
                       const PrimaryRatios &ratios, const MeterMode &mode);
    QString scaledCellText(const QTableView *view, int id, const QVariant &value, const PrimaryRatios &ratios,
                           const MeterMode &mode) const;
    // What a table's fill keeps from one read of its page to the next (ViewUpdaterTable.cpp).
    struct TableFillPlan;
    TableFillPlan &tableFillPlan(QTableView *view, const QVector<ModbusValuePair> &values);
    void fillTable(QTableView *view, QWidget *page, const QVector<ModbusValuePair> &values, const PrimaryRatios &ratios,
                   const MeterMode &mode);

    // The item whose container sent a signal (through its editor or button group).
    int senderRegisterId(const QObject *editor) const;
    // The widgets of an item below root; nullptr when not there. The first
    // container of that name in findChild's order, looked up in an index of the
    // page that is made again whenever the page is built or grows.
    QWidget *itemContainer(QWidget *root, int registerId) const;
    void indexContainers(QWidget *root) const;
    // The index was made for root as it stands: same layout, same children.
    bool indexIsCurrent(const QWidget *root) const;
    QWidget *targetContainer(const QString &keyName) const;
    int registerIdOf(const QString &keyName) const;
    // Where the bit and date-time groups are looked up: the meter window.
    QObject *groupRoot() const;
    void storeInGroup(const QString &editorClass, const QString &group, int ownId, const QVariant &value);
    void showEditState(int registerId, QWidget *caption);
    int writeAllFirstId() const;
    int writeAllSecondId() const;
    void setEdited(int registerId, const QVariant &value);
    QVariant editedOf(int registerId) const;
    void refreshMaxRecord(QWidget *root, int usedSpace, int sectors);
    // A data-log setting page's start and end times, each where the meter sent a time.
    void showLogTimes(QWidget *page);
    QWidget *pageOf(const QObject *object) const;
    void wireRules(int kind, QWidget *container, QObject *editor);
    void wireBitCheckBoxRules(QCheckBox *box);
    void wireComboBoxRules(QWidget *container, QComboBox *combo);
    void refillFittedOptions(QWidget *container, QComboBox *combo);
    void wireSpinBoxRules(QSpinBox *spin);

    QString pageName;
    ItemInfoMap infoMap;
    // By table view of the page shown; made again when the page's items are.
    QHash<const QTableView *, std::shared_ptr<TableFillPlan>> tableFillPlans;
    QWidget *pageArea;
    int model;
    std::unique_ptr<CommonRestrictor> restrictor;

    // Item containers of the page last looked up, by register id. The page's
    // layout is made anew with every build, so it tells a rebuilt page apart; its
    // children change when a section is built into it.
    mutable QPointer<QWidget> indexedPage;
    mutable QPointer<QLayout> indexedLayout;
    mutable QObjectList indexedChildren;
    mutable QHash<int, QPointer<QWidget>> containerIndex;
};
