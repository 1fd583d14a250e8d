// The shared page-model check on a small model of five pages: the sound model
// passes, and each fault of the table is reported with its page and rule.
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
#include "support/PageModelCheck.h"

#include <QtTest>

#include <functional>

namespace {

// Opens add() so that a test can fill a model from records.
class Model : public CommonOrganizer
{
public:
    using CommonOrganizer::add;
};

PageItem item(int id, int kind = ItemKind::Label) { return {id, {kind, {}}}; }

struct Fixture
{
    QVector<PageRecord> pages;
    RegisterMap map;
    PageModelCheckRules rules;

    PageRecord &page(const QString &name)
    {
        for (PageRecord &record : pages) {
            if (record.name == name)
                return record;
        }
        qFatal("no page %s", qPrintable(name));
    }
};

Fixture soundModel()
{
    Fixture f;
    f.map = {
        {1, {0x100, 1, 3, 16, 1}},    {2, {0x101, 2, 3, 16, 1}},
        {3, {0x200, 1, 3, 16, 1}}, // a command, read by no block
        {10, {0x300, 1, 3, 16, 1}},   {11, {0x301, 1, 3, 16, 1}},
        {12, {0x302, 1, 3, 16, 1}},   {13, {0x303, 1, 3, 16, 1}},
        {14, {0x300, 4, 3, 16, 36}},  {20, {0x400, 2, 3, 0, 1}},
        {21, {0x500, 1, 3, 16, 1}},   {22, {0x500, 4, 3, 16, 36}},
        {23, {0x504, 10, 3, 16, 36}},
    };
    f.rules.unreadIds = {3};

    PageRecord general;
    general.name = "General";
    general.info = {PageKind::Setting, {{0x100, 3, 3}}};
    general.sections = {{"Main", {{"Values", {item(1), item(2)}}, {"Button", {item(3, ItemKind::Button)}}}}};

    PageRecord maxMin;
    maxMin.name = "Max/Min";
    maxMin.info = {PageKind::ReadingTable, {{0x100, 1, 3}}};
    maxMin.readingTables = {{"Main",
                             {"Channel", "Value"},
                             {{"Volts", {item(1, ItemKind::TableCell)}}, {"Save", {item(0, ItemKind::SaveButton)}}}}};

    PageRecord custom;
    custom.name = "Custom Read";
    custom.info = {PageKind::SettingPara, {{0x300, 4, 3}}};
    custom.selection = {3,
                        {{"Values", {{1, 0x100, 1, {}}, {2, 0x101, 2, {}}}}},
                        {{"Read Sequence",
                          {item(10, ItemKind::NoWidget), item(11, ItemKind::NoWidget), item(12, ItemKind::NoWidget),
                           item(13, ItemKind::NoWidget), item(14, ItemKind::NoWidget)}}}};

    PageRecord log;
    log.name = "Data Log 1 Reading";
    log.info = {PageKind::ReadingDataLog, {{0x400, 2, 3}, {0x500, 4, 3}, {0x504, 10, 3}}};
    log.logGroups = {{"Data Log 1 Status", {item(20)}},
                     {"Read Setting", {item(21, ItemKind::NoWidget), item(22, ItemKind::NoWidget)}},
                     {"Read Area", {item(23, ItemKind::NoWidget)}}};

    f.pages = {general, maxMin, custom, log};
    return f;
}

struct Fault
{
    const char *name;
    std::function<void(Fixture &)> make;
    const char *expected; // the start of one reported line; null: no report at all
};

const Fault faults[] = {
    {"sound model", [](Fixture &) {}, nullptr},
    {"item without definition", [](Fixture &f) { f.map.remove(2); },
     "General: item defined in the register map: id 2 has no register definition"},
    {"item beyond its block", [](Fixture &f) { f.map[2].count = 3; },
     "General: item inside a read block: id 2 (address 0x0101, 3 registers, read fc 3, kind 0) lies outside"},
    {"block of another function code", [](Fixture &f) { f.page("General").info.readBlocks[0].functionCode = 2; },
     "General: item inside a read block: id 1"},
    {"another function code, page exempt",
     [](Fixture &f) {
         f.page("General").info.readBlocks[0].functionCode = 2;
         f.rules.exemptPages[PageModelRule::ItemInsideReadBlock] = {"General"};
     },
     nullptr},
    {"command not allowed outside", [](Fixture &f) { f.rules.unreadIds.clear(); },
     "General: item inside a read block: id 3"},
    {"save button marker counted as a register", [](Fixture &f) { f.rules.unmappedKinds.clear(); },
     "Max/Min: item defined in the register map: id 0 has no register definition"},
    {"catalogue width", [](Fixture &f) { f.page("Custom Read").selection.catalogue[0].entries[1].width = 1; },
     "Custom Read: catalogue entry equals the register map: class \"Values\": id 2 lists address 0x0101, width 1"},
    {"catalogue entry three registers wide",
     [](Fixture &f) {
         f.map[2].count = 3;
         f.page("Custom Read").selection.catalogue[0].entries[1].width = 3;
         f.page("General").info.readBlocks[0].count = 4;
     },
     "Custom Read: catalogue entry equals the register map: class \"Values\": id 2 is 3 registers wide"},
    {"selection register out of place", [](Fixture &f) { f.map[12].address = 0x305; },
     "Custom Read: selection run contiguous: id 12 at 0x0305 does not follow id 11"},
    {"selection key out of order",
     [](Fixture &f) {
         std::swap(f.page("Custom Read").selection.items[0].items[1],
                   f.page("Custom Read").selection.items[0].items[2]);
     },
     "Custom Read: selection run contiguous: id 11 does not follow id 12"},
    {"write-all too short", [](Fixture &f) { f.map[14].count = 3; },
     "Custom Read: selection run contiguous: write-all register id 14"},
    {"selection shorter than its space", [](Fixture &f) { f.page("Custom Read").selection.maxSpace = 5; },
     "Custom Read: selection run contiguous: group \"Read Sequence\" holds 5 items"},
    {"pointer not second-highest",
     [](Fixture &f) {
         std::swap(f.page("Data Log 1 Reading").logGroups[1].items[0],
                   f.page("Data Log 1 Reading").logGroups[1].items[1]);
     },
     "Data Log 1 Reading: log pointer and window are the highest ids: the two highest ids are id 22 and id 23"},
    {"pointer read-only", [](Fixture &f) { f.map[22].writeFunctionCode = 0; },
     "Data Log 1 Reading: log pointer and window are the highest ids: pointer id 22 is not written"},
    {"status group without log number",
     [](Fixture &f) { f.page("Data Log 1 Reading").logGroups[0].name = "Data Log Status"; },
     "Data Log 1 Reading: log status group names the log number"},
};

} // namespace

class TestPageModelCheck : public QObject
{
    Q_OBJECT
private slots:
    void faultsAreReported_data();
    void faultsAreReported();
    void keyNamesNameTheItems();
    void effectiveMapAndFirmwareStates();
};

void TestPageModelCheck::faultsAreReported_data()
{
    QTest::addColumn<int>("fault");
    for (int i = 0; i < int(sizeof faults / sizeof faults[0]); ++i)
        QTest::newRow(faults[i].name) << i;
}

void TestPageModelCheck::faultsAreReported()
{
    QFETCH(int, fault);
    Fixture f = soundModel();
    faults[fault].make(f);
    Model model;
    for (const PageRecord &page : f.pages)
        model.add(page);
    const QStringList violations = checkPageModel(model, f.map, f.rules);
    const char *expected = faults[fault].expected;
    if (!expected) {
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join("\n")));
        return;
    }
    bool found = false;
    for (const QString &line : violations)
        found = found || line.startsWith(QString::fromUtf8(expected));
    QVERIFY2(found, qPrintable(QString("expected \"%1\" among:\n%2").arg(expected, violations.join("\n"))));
}

void TestPageModelCheck::keyNamesNameTheItems()
{
    Fixture f = soundModel();
    f.map.remove(2);
    f.rules.keyName = [](int id) { return id == 2 ? QString("PT2") : QString(); };
    Model model;
    for (const PageRecord &page : f.pages)
        model.add(page);
    const QStringList violations = checkPageModel(model, f.map, f.rules);
    QVERIFY(!violations.isEmpty());
    QCOMPARE(violations.first(),
             QString("Custom Read: catalogue entry equals the register map: class \"Values\": "
                     "PT2 (id 2) has no register definition"));
    QVERIFY(violations.contains("General: item defined in the register map: PT2 (id 2) has no register definition"));
}

void TestPageModelCheck::effectiveMapAndFirmwareStates()
{
    const RegisterMap base{{1, {0x100, 1, 3, 16, 1}}, {2, {0x101, 1, 3, 16, 1}}};
    RegisterPatchMap patches;
    patches.insert("2.10", {{RegisterPatch::Remove, 2, {}}});
    patches.insert("1.20",
                   {{RegisterPatch::Add, 3, {0x102, 2, 3, 0, 1}}, {RegisterPatch::Replace, 1, {0x100, 2, 3, 16, 1}}});

    QCOMPARE(effectiveRegisterMap(base, patches, ""), base);
    QCOMPARE(effectiveRegisterMap(base, patches, "1.19"), base);
    const RegisterMap at120{{1, {0x100, 2, 3, 16, 1}}, {2, {0x101, 1, 3, 16, 1}}, {3, {0x102, 2, 3, 0, 1}}};
    QCOMPARE(effectiveRegisterMap(base, patches, "1.20"), at120);
    RegisterMap at210 = at120;
    at210.remove(2);
    QCOMPARE(effectiveRegisterMap(base, patches, "3.00"), at210);

    QCOMPARE(firmwareStates(patches), QStringList({"", "1.20", "2.10"}));
    QCOMPARE(firmwareStates(patches, {"2.10", "1.05"}), QStringList({"", "1.05", "1.20", "2.10"}));
    QCOMPARE(firmwareStates({}), QStringList{QString()});
}

QTEST_GUILESS_MAIN(TestPageModelCheck)
#include "tst_page_model_check.moc"
