#include "view/ViewUpdater.h"

#include "config/AppSetting.h"
#include "meter/FamilyDescriptor.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
#include "view/CommonRestrictor.h"
#include "view/ItemProperties.h"
#include "widgets/SheetLook.h"

#include <QCheckBox>
#include <QLabel>
#include <QSet>
#include <QWidget>

#include <cmath>

ViewUpdater::ViewUpdater(QObject *parent, QWidget *pageArea, int model)
    : QObject(parent), pageArea(pageArea), model(model)
{
    qRegisterMetaType<MeterMode>("MeterMode");
    createRestrictor();
}

ViewUpdater::~ViewUpdater() = default;

void ViewUpdater::createRestrictor()
{
    const FamilyDescriptor *family = FamilyRegistry::find(model);
    if (family && family->createRestrictor)
        restrictor.reset(family->createRestrictor());
    else
        restrictor.reset(new CommonRestrictor);
}

void ViewUpdater::setItemInfoMap(const ItemInfoMap &map)
{
    infoMap = map;
    tableFillPlans.clear();
}

ItemInfoMap ViewUpdater::itemInfoMap() const { return infoMap; }

RestrictionValues ViewUpdater::restrictionValues() const { return restrictor->values(); }

void ViewUpdater::setRestrictionValues(const RestrictionValues &values) { restrictor->setValues(values); }

MeterMode ViewUpdater::meterMode() const { return restrictor->meterMode(); }

int ViewUpdater::appendDependentWrites(QVector<ModbusValuePair> &writes)
{
    return restrictor->appendDependentWrites(writes);
}

void ViewUpdater::setRegisterMap(const RegisterMap &map)
{
    QSet<int> ids;
    ids.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        ids.insert(it.key());
    restrictor->setKnownRegisters(ids);
}

QVector<ModbusValuePair> ViewUpdater::editedWrites(QWidget *page) const
{
    QVector<ModbusValuePair> writes;
    QMap<QString, ModbusValuePair> bitGroups;
    for (auto it = infoMap.cbegin(); it != infoMap.cend(); ++it) {
        if (it->editedValue == it->readValue)
            continue;
        const int kind = it->kind;
        QString group;
        if (kind == ItemKind::BitCheckBox || kind == ItemKind::BitRadio || kind == ItemKind::BitComboBox
            || kind == ItemKind::ComboBox) {
            QWidget *container = itemContainer(page, it.key());
            QObject *editor = container ? container->findChild<QObject *>(QStringLiteral("value")) : nullptr;
            if (kind != ItemKind::ComboBox || ItemProperties::showsBitField(editor))
                group = ItemProperties::text(editor, "bitmapName");
        }
        if (group.isEmpty())
            writes.append({it.key(), it->editedValue});
        else
            bitGroups.insert(group, {it.key(), it->editedValue});
    }
    for (const ModbusValuePair &pair : bitGroups)
        writes.append(pair);
    return writes;
}

void ViewUpdater::updatePage(const QString &name, const QVector<ModbusValuePair> &values, const int &kind,
                             QWidget *page)
{
    pageName = name;
    switch (kind) {
    case PageKind::Setting:
    case PageKind::SettingTable:
        updateSettingPage(values, page);
        break;
    case PageKind::SettingPara:
        updateParaPage(values, page);
        break;
    case PageKind::SettingDataLog:
        updateDataLogSettingPage(values, page);
        break;
    case PageKind::ReadingDataLog:
        updateDataLogPage(values, page);
        break;
    case PageKind::ReadingEvent:
        updateEventPage(values, page);
        break;
    case PageKind::ReadingDual:
        updateDualPage(values, page);
        break;
    case PageKind::ReadingNumber:
        updateNumberPage(values, page);
        break;
    case PageKind::ReadingBarChart:
        updateBarChartPage(values, page);
        break;
    case PageKind::ReadingPolarChart:
        updatePolarChartPage(values, page);
        break;
    case PageKind::ReadingTable:
        updateTablePage(values, page);
        break;
    default:
        break;
    }
}

void ViewUpdater::trackPage(const QVector<ModbusValuePair> &values, const int &kind, QWidget *page)
{
    switch (kind) {
    case PageKind::Setting:
    case PageKind::SettingTable:
    case PageKind::ReadingNumber:
        trackSettingPage(values, page);
        break;
    case PageKind::SettingPara:
        trackParaPage(page);
        break;
    case PageKind::SettingDataLog:
        trackDataLogSettingPage(page);
        break;
    case PageKind::ReadingDataLog:
        trackDataLogPage(page);
        break;
    case PageKind::ReadingEvent:
        trackEventPage(page);
        break;
    default:
        break;
    }
}

bool ViewUpdater::isModuleFitted(const QString &slotName, const QVector<ModuleSlot> &moduleList)
{
    const int index = CommonRestrictor::moduleSlotIndex(slotName);
    return index >= 0 && index < moduleList.size() && moduleList.at(index).present;
}

int ViewUpdater::maxRecordCount(int usedSpace, int sectors)
{
    // The integer division comes first, as the meter counts.
    const int recordWords = 2 * usedSpace + 12;
    if (recordWords <= 0)
        return 0;
    return 65536 / recordWords * sectors;
}

int ViewUpdater::senderRegisterId(const QObject *editor) const
{
    if (!editor || !editor->parent())
        return -1;
    bool ok = false;
    const int id = editor->parent()->objectName().toInt(&ok, 10);
    return ok ? id : -1;
}

namespace {

// Adds the widgets below parent named by a register id, in the order findChild
// searches: a parent's own children first, then each child's tree in turn. The
// first widget of a name stays.
void addContainers(const QObject *parent, QHash<int, QPointer<QWidget>> &index)
{
    const QObjectList &children = parent->children();
    for (QObject *child : children) {
        if (!child->isWidgetType())
            continue;
        bool ok = false;
        const int id = child->objectName().toInt(&ok, 10);
        if (ok && !index.contains(id) && child->objectName() == QString::number(id, 10))
            index.insert(id, static_cast<QWidget *>(child));
    }
    for (QObject *child : children)
        addContainers(child, index);
}

bool isBelow(const QWidget *widget, const QWidget *root)
{
    for (const QObject *p = widget->parent(); p; p = p->parent())
        if (p == root)
            return true;
    return false;
}

} // namespace

void ViewUpdater::indexContainers(QWidget *root) const
{
    containerIndex.clear();
    addContainers(root, containerIndex);
    indexedPage = root;
    indexedLayout = root->layout();
    indexedChildren = root->children();
}

bool ViewUpdater::indexIsCurrent(const QWidget *root) const
{
    return indexedPage == root && indexedLayout == root->layout() && indexedChildren == root->children();
}

QWidget *ViewUpdater::itemContainer(QWidget *root, int registerId) const
{
    if (!root)
        return nullptr;
    const QString name = QString::number(registerId, 10);
    // A page without a layout of its own is not built by a template: search it.
    if (!root->layout())
        return root->findChild<QWidget *>(name, Qt::FindChildrenRecursively);
    if (!indexIsCurrent(root))
        indexContainers(root);
    const auto it = containerIndex.constFind(registerId);
    if (it == containerIndex.cend()) {
        // A miss is final while the page stands as indexed: an item without widgets, or
        // one of a section not built yet. Searching the page for each of them cost a large
        // page (TOU, 585 items, most in sections built later) more than building what is
        // in sight. A template adds widgets to a page only by building it anew (a new
        // layout) or a section in place of its stand-in (new children of the page), and
        // the index is made again then.
        return nullptr;
    }
    QWidget *container = it.value();
    if (container && container->objectName() == name && isBelow(container, root))
        return container;
    // Something moved or went since the index was made: make it again.
    indexContainers(root);
    container = containerIndex.value(registerId);
    return container && isBelow(container, root) ? container : nullptr;
}

int ViewUpdater::registerIdOf(const QString &keyName) const
{
    return AppSetting::instance()->registerId(model, keyName);
}

QWidget *ViewUpdater::targetContainer(const QString &keyName) const
{
    const int id = registerIdOf(keyName);
    if (id < 0)
        return nullptr;
    return itemContainer(pageArea, id);
}

QObject *ViewUpdater::groupRoot() const { return parent() ? parent() : static_cast<QObject *>(pageArea); }

void ViewUpdater::storeInGroup(const QString &editorClass, const QString &group, int ownId, const QVariant &value)
{
    // Only a named bit register groups items: an item without a name writes its
    // own register, so its edit is never folded into another item's.
    if (group.isEmpty()) {
        infoMap[ownId].editedValue = value;
        return;
    }
    QObject *root = groupRoot();
    const QByteArray className = editorClass.toLatin1();
    const QList<QObject *> objects = root ? root->findChildren<QObject *>(QString(), Qt::FindChildrenRecursively)
                                          : QList<QObject *>();
    bool ownStored = false;
    for (QObject *object : objects) {
        if (object->objectName() != QLatin1String("value") || !object->inherits(className.constData()))
            continue;
        if (ItemProperties::text(object, "bitmapName") != group)
            continue;
        const int id = senderRegisterId(object);
        if (id < 0 || !infoMap.contains(id))
            continue;
        infoMap[id].editedValue = value;
        ownStored = ownStored || id == ownId;
    }
    if (!ownStored)
        infoMap[ownId].editedValue = value;
}

void ViewUpdater::showEditState(int registerId, QWidget *caption)
{
    if (!caption)
        return;
    const ItemInfo info = infoMap.value(registerId);
    QString style = SheetLook::sheet(caption);
    if (info.editedValue != info.readValue)
        style.replace(QLatin1String("black"), QLatin1String("red"), Qt::CaseSensitive);
    else
        style.replace(QLatin1String("red"), QLatin1String("black"), Qt::CaseSensitive);
    SheetLook::apply(caption, style);
}

int ViewUpdater::writeAllSecondId() const { return infoMap.isEmpty() ? -1 : infoMap.lastKey(); }

int ViewUpdater::writeAllFirstId() const { return infoMap.isEmpty() ? -1 : infoMap.lastKey() - 1; }

void ViewUpdater::setEdited(int registerId, const QVariant &value)
{
    // Entries are never invented here: a page without the register has nothing to write.
    auto it = infoMap.find(registerId);
    if (it != infoMap.end())
        it->editedValue = value;
}

QVariant ViewUpdater::editedOf(int registerId) const { return infoMap.value(registerId).editedValue; }

QWidget *ViewUpdater::pageOf(const QObject *object) const
{
    // Walk up to the page area, or to the top of the widget tree.
    const QObject *o = object;
    const QWidget *top = nullptr;
    while (o) {
        if (auto *w = qobject_cast<const QWidget *>(o)) {
            top = w;
            if (w == pageArea)
                break;
        }
        o = o->parent();
    }
    return const_cast<QWidget *>(top);
}
