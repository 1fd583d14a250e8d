#pragma once

#include "meter/RegisterDefinition.h"
#include "pages/CommonOrganizer.h"
#include "pages/ItemKind.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The invariants that tie a family's page model to its register map, checked
// in one place so that every family and every firmware state runs the same
// check. The templates, the meter window and the selection handlers rely on
// them without checking: a page whose item lies outside its read blocks shows
// a value that is never read, a catalogue entry with a wrong address selects
// the wrong register on the meter, a log page whose two highest ids are not its
// pointer and window registers writes its record request to the wrong place.
enum class PageModelRule {
    // Every item id of the page has a definition in the register map.
    ItemDefined,
    // Every value item lies wholly inside a read block of its page that reads
    // with the register's function code.
    ItemInsideReadBlock,
    // Every catalogue entry of a selection page has its register's start
    // address (or the one catalogueAddresses gives its key) and width (1 or 2
    // registers).
    CatalogueMatchesMap,
    // On a selection page the selection group ends with maxSpace selection
    // registers of consecutive ids whose registers follow one another, then the
    // write-all register(s) that cover them and hold the page's highest ids.
    SelectionRunContiguous,
    // On a data-log or event-log reading page the two highest ids are the last
    // item of the pointer group (a writable register) and the last item of the
    // window group (a readable one).
    LogPointerWindow,
    // On a data-log reading page the first group is "Data Log N Status", whose
    // character 9 is the log number 1 to 4.
    LogStatusNumber,
};

struct PageModelCheckRules
{
    // Register ids that no read block of their page needs to cover, such as the
    // command buttons of reading pages.
    QSet<int> unreadIds;
    // Item kinds that no read block needs to cover: the "Save Button" marker of
    // reading tables (id 0, kind 3), and kind-28 placeholders where a family's
    // pages hold selection registers that are written but never read back.
    QSet<int> unreadKinds{ItemKind::SaveButton};
    // Item kinds that no read block needs to cover on the named page only, such
    // as the kind-28 placeholders that fill the cells without a quantity on the
    // pages a firmware version adds: the exemption stays as narrow as the pages
    // that need it.
    QMap<QString, QSet<int>> unreadKindsOnPage;
    // Item kinds whose ids need no register definition: the "Save Button" marker.
    QSet<int> unmappedKinds{ItemKind::SaveButton};
    // Start addresses that a family's catalogue gives on purpose in place of
    // the register map's, by register id.
    QMap<int, int> catalogueAddresses;
    // Pages that a rule does not apply to.
    QMap<PageModelRule, QSet<QString>> exemptPages;

    // Group names the selection and log-read rules look for.
    QString selectionGroup = QStringLiteral("Read Sequence");
    QString logPointerGroup = QStringLiteral("Read Setting");
    QString logWindowGroup = QStringLiteral("Read Area");

    // Names a register id in the messages (the family's key name); unset gives
    // the bare id.
    std::function<QString(int)> keyName;
};

// Every violation of the rules by every page of the model, one readable line
// each naming the page, the rule and the item's key and id; empty when the
// model keeps every rule.
QStringList checkPageModel(const CommonOrganizer &model, const RegisterMap &effectiveMap,
                           const PageModelCheckRules &rules = {});

// A family's register map at a firmware version: the base map with the patch
// lists the version has reached, as a connected meter loads it.
RegisterMap effectiveRegisterMap(const RegisterMap &base, const RegisterPatchMap &patches,
                                 const QString &firmwareVersion);

// The firmware versions at which a family's model can change, each once and in
// ascending text order: an empty text for the base state, then every version
// of its register patches and of its page patches.
QStringList firmwareStates(const RegisterPatchMap &registerPatches, const QStringList &pagePatchVersions = {});

// Every item of a page in the order getPageEnumVec gives their ids.
QVector<PageItem> pageModelItems(const PageRecord &page);
