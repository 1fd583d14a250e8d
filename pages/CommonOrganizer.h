#pragma once

#include "meter/ModelInfo.h"
#include "pages/PageModel.h"
#include "pages/PageRecord.h"

#include <QObject>

// The page model of one connected meter in 21 containers, and every lookup the
// meter window and the page templates make on it. Base of the family
// organizers, which fill the containers once, and of the family patchers, which
// use the same containers as scratch space for firmware-version replacements.
// After the organize step the model is only read.
//
// Every container is keyed by the exact page name; a lookup of a name that a
// container lacks returns the record's default, never an error.
class CommonOrganizer : public QObject
{
    Q_OBJECT
public:
    explicit CommonOrganizer(QObject *parent = nullptr);
    ~CommonOrganizer() override;

    // Menus and initial pages, without the names hidden for the meter's model.
    QVector<NavigationEntry> getMenuList(const ModelInfo &modelInfo) const;
    QVector<NavigationEntry> getMenuListUnfiltered() const;
    QVector<QString> getInitialPageList(const ModelInfo &modelInfo) const;
    QVector<QString> getInitialPageListUnfiltered() const;
    // Page and menu names the meter's model lacks, decided by family, edition and variant.
    QVector<QString> getHiddenPageList(const ModelInfo &modelInfo) const;

    // Every page the model holds (each with its page info), in name order.
    QStringList pageNames() const;
    PageInfo getPageInfo(const QString &page) const;
    // The page as one record, gathered from the containers of its kind: what
    // add() spread, so a patch can derive its changed page from it.
    PageRecord pageRecord(const QString &page) const;
    // Register ids of every item of the page, in model order, from the container
    // of the page's kind; neither sorted nor made unique.
    QVector<int> getPageEnumVec(const QString &page) const;

    QVector<GroupLayout> getSettingGroupLayout(const QString &page) const;
    LayoutMargins getSettingMargins(const QString &page) const;
    QVector<SectionGroups> getSettingItems(const QString &page) const;
    QVector<CellSpan> getSettingTableSpans(const QString &page) const;
    TableDefinition getSettingTable(const QString &page) const;
    ParaSelectDefinition getParaSelect(const QString &page) const;
    ParaSelectDefinition getDataLogSelect(const QString &page) const;
    QVector<ItemGroup> getDataLogRead(const QString &page) const;
    TableDefinition getEventRead(const QString &page) const;
    TableDefinition getDualRead(const QString &page) const;
    QVector<GroupLayout> getReadingGroupLayout(const QString &page) const;
    LayoutMargins getReadingMargins(const QString &page) const;
    QVector<SectionGroups> getReadingItems(const QString &page) const;
    QVector<ReadingTableDefinition> getReadingTable(const QString &page) const;
    QVector<BarChartDefinition> getBarCharts(const QString &page) const;
    PolarChartDefinition getPolarChart(const QString &page) const;
    PolarItemSet getPolarItems(const QString &page) const;
    PolarLabelSet getPolarLabels(const QString &page) const;

    // Item properties of the family's Parse JSON with the overlays that apply
    // to the firmware version. Model 0, 1 or 2; any other gives an empty map.
    ItemPropertyMap loadParseJson(int model, const QString &firmwareVersion) const;

protected:
    // Spreads one page over the containers of its kind. Parts that are empty
    // (margins all zero, polar labels without rows) leave their container alone,
    // so a page without margins keeps the default of six zeros.
    void add(const PageRecord &page);
    // The organize step shared by every family: load the item properties, build
    // the built-in model, then merge the page patches of every registered
    // version that the firmware version reaches (compared as text), in
    // ascending version order. Always returns 0.
    //
    // A family organizer calls it from its organize operation, for example
    //   return organizeWith<OvriDCEVPatcher>(MeterFamily::OvriDCEV, firmwareVersion,
    //       [this](const ItemPropertyMap &p) { buildPages(p); });
    // The Patcher is a CommonOrganizer subclass with a (QObject *parent)
    // constructor, int registerPatches(), getPatchMap() returning
    // QMap<QString version, PagePatchFunctionOf<Patcher>>, and clearAll(),
    // which runs clearPatchContainers().
    template <class Patcher, class Builder>
    int organizeWith(int model, const QString &firmwareVersion, Builder &&buildPages);

    // Takes over what one applied patch left in the patcher: its menu and its
    // initial list when they are not empty, and for each named page every
    // record that passes its test. Never removes anything.
    void mergePatch(const CommonOrganizer &patcher, const QVector<QString> &pages);

    // Empties the first 20 containers; the phasor label rows are kept. The
    // patchers' clearAll runs this.
    void clearPatchContainers();

    QVector<NavigationEntry> navigationList;
    QMap<QString, PageInfo> pageInfoMap;
    QVector<QString> initialPageList;
    QMap<QString, QVector<GroupLayout>> settingGroupLayoutMap;
    QMap<QString, LayoutMargins> settingMarginsMap;
    QMap<QString, QVector<SectionGroups>> settingItemMap;
    QMap<QString, QVector<CellSpan>> settingTableSpanMap;
    QMap<QString, TableDefinition> settingTableMap;
    QMap<QString, ParaSelectDefinition> paraSelectMap;
    QMap<QString, ParaSelectDefinition> dataLogSelectMap;
    QMap<QString, QVector<ItemGroup>> dataLogReadMap;
    QMap<QString, TableDefinition> eventReadMap;
    QMap<QString, TableDefinition> dualReadMap;
    QMap<QString, QVector<GroupLayout>> readingGroupLayoutMap;
    QMap<QString, LayoutMargins> readingMarginsMap;
    QMap<QString, QVector<SectionGroups>> readingItemMap;
    QMap<QString, QVector<ReadingTableDefinition>> readingTableMap;
    QMap<QString, QVector<BarChartDefinition>> barChartMap;
    QMap<QString, PolarChartDefinition> polarChartMap;
    QMap<QString, PolarItemSet> polarItemMap;
    QMap<QString, PolarLabelSet> polarLabelMap;

private:
    // Calls visit(container, carriesSomething) for each of the 20 containers a
    // page patch may fill, in member order: the merge and the clearing walk
    // this one list.
    template <class Visitor>
    static void forEachPatchContainer(Visitor &&visit);
};

// A page patch of a family: a member operation of the family's patcher,
// called on the patcher with the item properties. It begins with clearAll,
// leaves its replacement records in the patcher's containers and returns the
// names of the pages to merge, in merge order.
template <class Patcher>
using PagePatchFunctionOf = QVector<QString> (Patcher::*)(const ItemPropertyMap &);

template <class Patcher, class Builder>
int CommonOrganizer::organizeWith(int model, const QString &firmwareVersion, Builder &&buildPages)
{
    const ItemPropertyMap properties = loadParseJson(model, firmwareVersion);
    buildPages(properties);

    Patcher *patcher = new Patcher(nullptr);
    patcher->registerPatches();
    const QMap<QString, PagePatchFunctionOf<Patcher>> patches = patcher->getPatchMap();
    // QMap iterates in ascending key order: later versions are merged last and win.
    for (auto it = patches.cbegin(); it != patches.cend(); ++it) {
        if (firmwareVersion < it.key())
            continue; // no early stop: text order need not follow release order
        const QVector<QString> pages = (patcher->*(it.value()))(properties);
        mergePatch(*patcher, pages);
    }
    delete patcher;
    return 0;
}
