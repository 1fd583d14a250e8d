// The page-patch helpers: each gives the changed record, a missing anchor
// leaves the record as it was, and a patcher that adds the patched record
// hands the merge the whole page.
#include "pages/CommonOrganizer.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
#include "pages/PagePatch.h"

#include <QtTest>

#include <functional>

namespace {

// Builds an item with an id and a kind and leaves the rest of its settings empty. The helpers find
// items by id, so the ids differ across the fixtures: 1 to 3 in general(), 70 and 71 in
// customRead(), 80 and 81 in maxMin(). Id 99 is in none of them and serves as the missing anchor.
PageItem item(int id, int kind = ItemKind::ComboBox) { return {id, {kind, {}}}; }

// A setting page shaped like a built-in "General": two blocks, two layout
// rows, three groups.
PageRecord general()
{
    PageRecord page;
    page.name = "General";
    // The second block, starting at 0x1680, is the anchor of the block cases; a block put before
    // it lands between the two.
    page.info = {PageKind::Setting, {{0x0FFD, 62, 3}, {0x1680, 6, 3}}};
    // The layout and the section share the name "Main", and the part of a layout cell before the
    // semicolon is a group name. The helpers take the section name as their first anchor, so
    // "Other" matches nothing here.
    page.layout = {{"Main", {{"Security;2*1", "SOE;2*1"}, {"Display;2*1"}}}};
    page.margins = {5, 5, 5, 5, 5, 5};
    page.sections = {
        {"Main", {{"Security", {item(1, ItemKind::LineEdit)}}, {"SOE", {item(2)}}, {"Display", {item(3)}}}}};
    return page;
}

// A record without sections: its items lie in the selection, so removing item 70 works only if the
// search for an id goes beyond the section groups.
PageRecord customRead()
{
    PageRecord page;
    page.name = "Custom Read";
    page.info = {PageKind::SettingPara, {{0x6B00, 33, 3}}};
    // The catalogue classes are found by name, "Metering" and "Energy", while items 70 and 71 sit
    // in the separate item group that follows them.
    page.selection = {32,
                      {{"Metering", {{50, 0x100, 2, {}}}}, {"Energy", {{60, 0x200, 2, {}}}}},
                      {{"Read Sequence", {item(70, ItemKind::NoWidget), item(71, ItemKind::NoWidget)}}}};
    return page;
}

// A record whose items are cells in the rows of a reading table, the third place where a helper
// has to look for an id.
PageRecord maxMin()
{
    PageRecord page;
    page.name = "Max/Min";
    page.info = {PageKind::ReadingTable, {{0x4000, 8, 3}}};
    page.readingTables = {
        {"Main", {"Parameter", "Max"}, {{"Volts", {item(80, ItemKind::TableCell), item(81, ItemKind::TableCell)}}}}};
    return page;
}

// The new group used by the table below and by the merge test. As a namespace constant it can be
// used in the lambdas without a capture.
const ItemGroup phaseSelection{"I Phase Selection", {item(10), item(11), item(12), item(13)}};

// One row of the table. Both records are made by functions, not stored as values, so a helper runs
// only inside the test, after the expected warning has been announced; run while the table is
// initialised, its warning would come too early.
struct Case
{
    const char *name;
    std::function<PageRecord()> patched;
    // For a missing anchor this is the fixture function itself, such as general, which states that
    // the record comes back unchanged.
    std::function<PageRecord()> expected;
    bool warns = false; // a missing anchor: the record stays and a warning names it
};

// The test addresses these rows by their position, so a new case needs only a new row here.
const Case cases[] = {
    {"group after another", [] { return PagePatch::insertGroupAfter(general(), "Main", "SOE", phaseSelection); },
     [] {
         PageRecord page = general();
         // The groups are written out in full so that the order is checked as well: the new group
         // comes directly after "SOE" and pushes "Display" to the end.
         page.sections[0].groups = {
             {"Security", {item(1, ItemKind::LineEdit)}}, {"SOE", {item(2)}}, phaseSelection, {"Display", {item(3)}}};
         return page;
     }},
    {"group after the last", [] { return PagePatch::insertGroupAfter(general(), "Main", "Display", phaseSelection); },
     [] {
         PageRecord page = general();
         page.sections[0].groups.append(phaseSelection);
         return page;
     }},
    {"group after a group of another section",
     [] { return PagePatch::insertGroupAfter(general(), "Other", "SOE", phaseSelection); }, general, true},
    {"group after a missing group",
     [] { return PagePatch::insertGroupAfter(general(), "Main", "Nothing", phaseSelection); }, general, true},
    {"group replaced",
     [] {
         // The new group brings its own anchor: it replaces the group of the same name, here "SOE"
         // at index 1, and no separate name is passed.
         return PagePatch::replaceGroup(general(), "Main", {"SOE", {item(4), item(5)}});
     },
     [] {
         PageRecord page = general();
         page.sections[0].groups[1].items = {item(4), item(5)};
         return page;
     }},
    {"missing group replaced",
     [] {
         return PagePatch::replaceGroup(general(), "Main", {"Nothing", {item(4)}});
     },
     general, true},
    {"group of another section replaced",
     [] {
         return PagePatch::replaceGroup(general(), "Other", {"SOE", {}});
     },
     general, true},
    {"items before an item",
     [] {
         return PagePatch::insertItemsBefore(general(), 2, {item(20), item(21)});
     },
     [] {
         PageRecord page = general();
         // Inserted items keep the order in which they were given: 20, 21, then the anchor 2, and
         // not 21, 20, 2.
         page.sections[0].groups[1].items = {item(20), item(21), item(2)};
         return page;
     }},
    {"items after an item",
     [] {
         return PagePatch::insertItemsAfter(general(), 2, {item(20), item(21)});
     },
     [] {
         PageRecord page = general();
         page.sections[0].groups[1].items = {item(2), item(20), item(21)};
         return page;
     }},
    {"items after a reading-table cell",
     [] { return PagePatch::insertItemsAfter(maxMin(), 80, {item(85, ItemKind::TableCell)}); },
     [] {
         PageRecord page = maxMin();
         // Cell 80 is at index 0 of its row, so the new cell goes to index 1, in front of cell 81.
         page.readingTables[0].rows[0].items.insert(1, item(85, ItemKind::TableCell));
         return page;
     }},
    {"items before a missing item", [] { return PagePatch::insertItemsBefore(general(), 99, {item(20)}); }, general,
     true},
    {"items after a missing item", [] { return PagePatch::insertItemsAfter(general(), 99, {item(20)}); }, general,
     true},
    {"block before another",
     [] {
         // The anchor block comes first in the call and the new block second; swapped, the call
         // would look for a block the page does not have.
         return PagePatch::insertReadBlockBefore(general(), {0x1680, 6, 3}, {0x10F4, 4, 3});
     },
     [] {
         PageRecord page = general();
         page.info.readBlocks = {{0x0FFD, 62, 3}, {0x10F4, 4, 3}, {0x1680, 6, 3}};
         return page;
     }},
    {"block before the first",
     [] {
         return PagePatch::insertReadBlockBefore(general(), {0x0FFD, 62, 3}, {0x0F00, 1, 3});
     },
     [] {
         PageRecord page = general();
         page.info.readBlocks.prepend({0x0F00, 1, 3});
         return page;
     }},
    {"block before one of another count",
     [] {
         // The start 0x1680 fits but the count is 7 instead of 6, so this is no match: an anchor
         // block has to agree in its count as well as its start.
         return PagePatch::insertReadBlockBefore(general(), {0x1680, 7, 3}, {0x10F4, 4, 3});
     },
     general, true},
    {"item replaced", [] { return PagePatch::replaceItem(general(), 2, item(2, ItemKind::Radio)); },
     [] {
         PageRecord page = general();
         // The id stays 2 and only the kind changes, so the replacement is seen in the item's
         // content and not in its id.
         page.sections[0].groups[1].items[0] = item(2, ItemKind::Radio);
         return page;
     }},
    {"item replaced in a reading table",
     [] { return PagePatch::replaceItem(maxMin(), 81, item(82, ItemKind::TableCell)); },
     [] {
         PageRecord page = maxMin();
         // The replacement may bring another id: cell 81 becomes cell 82 at the same position.
         page.readingTables[0].rows[0].items[1] = item(82, ItemKind::TableCell);
         return page;
     }},
    {"missing item replaced", [] { return PagePatch::replaceItem(general(), 99, item(99)); }, general, true},
    {"item removed", [] { return PagePatch::removeItem(general(), 3); },
     [] {
         PageRecord page = general();
         // Item 3 is the only item of "Display". The group itself stays, with an empty list, and
         // so does its layout cell.
         page.sections[0].groups[2].items.clear();
         return page;
     }},
    {"selection item removed", [] { return PagePatch::removeItem(customRead(), 70); },
     [] {
         PageRecord page = customRead();
         page.selection.items[0].items.removeFirst();
         return page;
     }},
    {"missing item removed", [] { return PagePatch::removeItem(general(), 99); }, general, true},
    {"layout row inserted as fifth of six",
     [] {
         PageRecord page = general();
         page.layout[0].rows = {{"A;1*1"}, {"B;1*1"}, {"C;1*1"}, {"D;1*1"}, {"F;1*1"}};
         // Row positions count from 0: position 4 of the five rows A, B, C, D, F is that of F, so
         // the new row becomes the fifth of six.
         return PagePatch::insertLayoutRow(page, "Main", 4, {"I Phase Selection;2*2"});
     },
     [] {
         PageRecord page = general();
         page.layout[0].rows = {{"A;1*1"}, {"B;1*1"}, {"C;1*1"}, {"D;1*1"}, {"I Phase Selection;2*2"}, {"F;1*1"}};
         return page;
     }},
    {"layout row appended", [] { return PagePatch::insertLayoutRow(general(), "Main", 2, {"Dual Source;2*3"}); },
     [] {
         PageRecord page = general();
         // A position equal to the number of rows, 2 here, is still valid and appends; position 3
         // would leave a gap and counts as missing.
         page.layout[0].rows.append({"Dual Source;2*3"});
         return page;
     }},
    {"layout row beyond the end", [] { return PagePatch::insertLayoutRow(general(), "Main", 3, {"X;1*1"}); }, general,
     true},
    {"layout row of a missing section", [] { return PagePatch::insertLayoutRow(general(), "Other", 0, {"X;1*1"}); },
     general, true},
    {"layout row replaced",
     [] {
         // Replacing needs an existing row, so 1 is the last valid position of two rows, while
         // inserting also accepts 2.
         return PagePatch::replaceLayoutRow(general(), "Main", 1, {"Display;2*1", "Load;2*1"});
     },
     [] {
         PageRecord page = general();
         page.layout[0].rows[1] = {"Display;2*1", "Load;2*1"};
         return page;
     }},
    {"missing layout row replaced", [] { return PagePatch::replaceLayoutRow(general(), "Main", 2, {"X;1*1"}); },
     general, true},
    {"catalogue class after another",
     [] {
         return PagePatch::insertCatalogueClassAfter(customRead(), "Metering", {"Demand", {{55, 0x150, 2, {}}}});
     },
     [] {
         PageRecord page = customRead();
         page.selection.catalogue.insert(1, {"Demand", {{55, 0x150, 2, {}}}});
         return page;
     }},
    {"catalogue class replaced",
     [] {
         return PagePatch::replaceCatalogueClass(customRead(), {"Energy", {{60, 0x200, 2, {}}, {61, 0x202, 2, {}}}});
     },
     [] {
         PageRecord page = customRead();
         // The replacement class repeats entry 60 and adds 61, so the expected record is the old
         // class with one entry appended.
         page.selection.catalogue[1].entries.append({61, 0x202, 2, {}});
         return page;
     }},
    {"missing catalogue class replaced",
     [] {
         return PagePatch::replaceCatalogueClass(customRead(), {"Harmonic", {}});
     },
     customRead, true},
};

// Opens the protected organize steps for the merge case.
class Organizer : public CommonOrganizer
{
public:
    using CommonOrganizer::add;
    using CommonOrganizer::mergePatch;
};

} // namespace

class TestPagePatch : public QObject
{
    Q_OBJECT
private slots:
    void helpersGiveTheChangedRecord_data();
    void helpersGiveTheChangedRecord();
    void menusAndPageLists();
    void pageNamedFromAList();
    void patchedRecordMergesAsAWholePage();
};

void TestPagePatch::helpersGiveTheChangedRecord_data()
{
    // Only the position goes through the Qt Test data table, as an int, which spares registering
    // the Case type with the meta-type system.
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(sizeof cases / sizeof cases[0]); ++i)
        QTest::newRow(cases[i].name) << i;
}

void TestPagePatch::helpersGiveTheChangedRecord()
{
    QFETCH(int, index);
    // The message has to be announced before the helper runs. Qt Test also fails the test when an
    // announced message does not come, so this checks that the warning is given.
    if (cases[index].warns)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Page patch of .* found no .* - the page is left as it is$"));
    // Whole records are compared, so a change in a part the helper should not touch fails the case
    // too.
    QCOMPARE(cases[index].patched(), cases[index].expected());
}

void TestPagePatch::menusAndPageLists()
{
    // "Data Log" stands in both trees, at index 1 under Setting and index 3 under Reading, so a
    // title alone does not identify an entry.
    const QVector<NavigationEntry> menu{
        {"Setting", "General", {}},
        {"Setting", "Data Log", {"Data Log 1"}},
        {"Reading", "TOU Reading", {"Current Month TOU"}},
        {"Reading", "Data Log", {"Data Log 1 Reading"}},
    };
    const NavigationEntry wiring{"Reading", "Independent Wiring Reading", {"Independent Wiring System"}};
    QCOMPARE(PagePatch::insertMenuEntryAfter(menu, "Reading", "TOU Reading", wiring),
             QVector<NavigationEntry>({menu.at(0), menu.at(1), menu.at(2), wiring, menu.at(3)}));
    // A title of both trees is found in the named one only.
    QCOMPARE(PagePatch::insertMenuEntryAfter(menu, "Reading", "Data Log", wiring),
             QVector<NavigationEntry>({menu.at(0), menu.at(1), menu.at(2), menu.at(3), wiring}));
    // One announcement covers one message, so it is repeated before each call that is expected to
    // warn.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("found no"));
    QCOMPARE(PagePatch::insertMenuEntryAfter(menu, "Setting", "Max/Min", wiring), menu);

    QVector<NavigationEntry> appended = menu;
    // Index 3 is the "Data Log" of Reading; the entry of the same title at index 1 must keep its
    // single page.
    appended[3].pages.append("Data Log 2 Reading");
    QCOMPARE(PagePatch::appendMenuPage(menu, "Reading", "Data Log", "Data Log 2 Reading"), appended);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("found no"));
    QCOMPARE(PagePatch::appendMenuPage(menu, "Setting", "Nothing", "X"), menu);

    const QVector<QString> initial{"Device Information", "General", "Data Log 1"};
    QCOMPARE(PagePatch::insertPageAfter(initial, "General", "Independent Wiring"),
             QVector<QString>({"Device Information", "General", "Independent Wiring", "Data Log 1"}));
    QCOMPARE(PagePatch::insertPageAfter(initial, "Data Log 1", "Data Log 2"), initial + QVector<QString>{"Data Log 2"});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("found no"));
    QCOMPARE(PagePatch::insertPageAfter(initial, "Nothing", "X"), initial);
}

void TestPagePatch::pageNamedFromAList()
{
    const QVector<PageRecord> pages{general(), customRead(), maxMin()};
    QCOMPARE(PagePatch::pageNamed(pages, "Custom Read"), customRead());
    QCOMPARE(PagePatch::pageNamed(pages, "Max/Min"), maxMin());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Page patch of Waveform found no .*"));
    // A name that is not in the list gives a default record along with the warning, and the
    // warning holds the name that was asked for.
    QCOMPARE(PagePatch::pageNamed(pages, "Waveform"), PageRecord());
}

void TestPagePatch::patchedRecordMergesAsAWholePage()
{
    Organizer organizer;
    organizer.add(general());
    // The second page is here to show that a merge naming only "General" leaves other pages alone.
    organizer.add(maxMin());

    // A patch of three points: a block, a layout row and a group.
    PageRecord changed = organizer.pageRecord("General");
    // Each helper hands back the changed record, so every step has to start from the result of the
    // one before or the earlier changes would be lost.
    changed = PagePatch::insertReadBlockBefore(changed, {0x1680, 6, 3}, {0x10F4, 4, 3});
    changed = PagePatch::insertLayoutRow(changed, "Main", 1, {"I Phase Selection;2*2"});
    changed = PagePatch::insertGroupAfter(changed, "Main", "SOE", phaseSelection);
    // The patcher is an organizer of its own that holds the complete changed page, not just the
    // differences.
    Organizer patcher;
    patcher.add(changed);

    organizer.mergePatch(patcher, {"General"});
    QCOMPARE(organizer.pageRecord("General"), changed);
    // The two blocks of general() and the inserted one make 3; in the same way its three groups
    // become 4 below.
    QCOMPARE(organizer.getPageInfo("General").readBlocks.size(), 3);
    QCOMPARE(organizer.getSettingItems("General").at(0).groups.size(), 4);
    QCOMPARE(organizer.pageRecord("Max/Min"), maxMin());
}

QTEST_GUILESS_MAIN(TestPagePatch)
#include "tst_page_patch.moc"
