// The sample working folder's Parse data against every VantrelX and VantrelM page
// model a connected meter can get: every item finds an entry with the keys its
// kind needs, and the rule keys name what the restrictor knows. A user who
// connects with the sample folder sees every item captioned, every choice filled
// and every reading scaled and hidden as the meter's wiring says.
#include "ViewTestPage.h"
#include "entry/RegisterRule.h"
#include "meter/FamilyDescriptor.h"
#include "meter/RegisterKeys.h"
#include "pages/CommonOrganizer.h"
#include "pages/DataType.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
#include "support/PageModelCheck.h"
#include "support/TestWorkFolder.h"
#include "view/CommonRestrictor.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Each data row of the tests carries an index into the table of these states rather than the state
// itself. The family number is what FamilyRegistry and RegisterKeys are asked with, while the name
// only labels the test row.
struct FamilyState
{
    int family;
    const char *name;
    const char *firmware; // one firmware of each state the page models and maps can be in
};
// A state added here becomes a row of both data-driven tests, because their data functions walk
// the whole array. The index -1 is kept for a state outside this table.
const FamilyState familyStates[] = {
    {0, "VantrelX", "6.06"}, {0, "VantrelX", "6.08"}, {0, "VantrelX", "6.13"},
    {0, "VantrelX", "6.15"}, {1, "VantrelM", "6.13"}, {1, "VantrelM", "6.15"},
};

// The names the restrictor gives by wiring, each wiring's list joined.
struct RestrictorVocabulary
{
    // The union over wirings 0 to 4, so a "phase" passes when at least one wiring knows the
    // channel, not only the current one.
    QSet<QString> channels;
    // When this set is empty the check of the "Input Channel" combos is skipped.
    QSet<QString> inputChannels;
    QSet<QString> currentOptions;
    // Collected for slot IO21 alone, yet the AO Type and AI Type tables of every slot are held
    // against it.
    QSet<QString> moduleRanges;
};

// Drives one restrictor through the register values that change its answers and collects all names
// it gives on the way. The family must be registered and have a restrictor factory, since the
// result of find() is used unchecked here; everyItemFindsItsEntry verifies both before the call.
RestrictorVocabulary vocabularyOf(int family)
{
    std::unique_ptr<CommonRestrictor> restrictor(FamilyRegistry::find(family)->createRestrictor());
    RestrictorVocabulary v;
    const int wiring = RegisterKeys::id(family, QStringLiteral("VOLTAGE_WIRING"));
    const int ctSpec = RegisterKeys::id(family, QStringLiteral("CT2_SPEC"));
    // The restrictor keeps its state between the loops: after this one the wiring stays at 4 while
    // the CT specification and the module model are varied.
    for (int value : {0, 1, 2, 3, 4}) {
        // The current values are copied, one register is changed and the whole set is handed back,
        // so that registers set earlier keep their values.
        RestrictionValues values = restrictor->values();
        values.watched[wiring] = value;
        restrictor->setValues(values);
        for (const QString &name : restrictor->channelNames())
            v.channels.insert(name);
        for (const QString &name : restrictor->voltageChannelOptions())
            v.inputChannels.insert(name);
    }
    // The same CT2_SPEC values as in ruleValues. A specification added to one list belongs in the
    // other too, or its options go unchecked.
    for (int spec : {5, 200, 333}) {
        RestrictionValues values = restrictor->values();
        values.watched[ctSpec] = spec;
        restrictor->setValues(values);
        for (const QString &name : restrictor->currentOptions())
            v.currentOptions.insert(name);
    }
    const int io21Model = RegisterKeys::id(family, QStringLiteral("IO21_MODEL"));
    for (const char *code : {"B0", "B1"}) {
        RestrictionValues values = restrictor->values();
        // The module model is watched as text, unlike the wiring and the CT specification, which
        // are numbers.
        values.watched[io21Model] = QString::fromLatin1(code);
        restrictor->setValues(values);
        for (const QString &name : restrictor->moduleRangeOptions(QStringLiteral("IO21")))
            v.moduleRanges.insert(name);
    }
    return v;
}

// Drops the register values and keeps only the shown texts, so that a table can be asked whether
// it covers a whole set of options. Two values with the same text count once.
QSet<QString> tableTexts(const QJsonObject &table)
{
    QSet<QString> texts;
    for (auto it = table.begin(); it != table.end(); ++it)
        texts.insert(it.value().toString());
    return texts;
}

// A missing key, an empty text and a value that is not a string all give an empty string here, so
// a number under the key counts as missing too.
bool hasText(const QJsonObject &p, const char *key) { return !p.value(QLatin1String(key)).toString().isEmpty(); }

// An empty object counts as missing, just like an absent key or a value of another type.
bool hasTable(const QJsonObject &p, const char *key) { return !p.value(QLatin1String(key)).toObject().isEmpty(); }

// Both limits must be JSON strings: {"min": "0", "max": "10"} passes, {"min": 0, "max": 10} does
// not. Whether the texts are valid numbers is not examined.
bool hasRange(const QJsonObject &p, const char *key)
{
    const QJsonObject range = p.value(QLatin1String(key)).toObject();
    return range.value(QLatin1String("min")).isString() && range.value(QLatin1String("max")).isString();
}

// toInt() gives 0 for a number that is not a whole int, so 2.5 is compared with 0 and fails, while
// 3 equals 3 and 0 equals 0. An absent value is no double and fails at once.
bool isIntegral(const QJsonValue &v) { return v.isDouble() && v.toDouble() == double(v.toInt()); }

// Register values that the meter reports and the rules act on: the value table
// of each such register must name every one of them.
struct RuleValues
{
    // The register's key name, compared in full with the name RegisterKeys gives for the item.
    const char *key;
    QVector<int> values;
};
// The numbers are looked up as decimal text: CT2_SPEC needs the table keys "5", "200" and "333",
// each with a text that is not empty.
const RuleValues ruleValues[] = {
    {"CT2_SPEC", {5, 200, 333}},   {"VOLTAGE_WIRING", {0, 1, 2, 3, 4}}, {"REALTIME_READING", {0, 1}},
    {"ENERGY_READING", {0, 1, 2}}, {"INDEPENDENT_ENABLE", {0, 1}},
};

const QSet<QString> primaryTypes{QStringLiteral("voltPrimary"), QStringLiteral("currentPrimary"),
                                 QStringLiteral("currentNPrimary"), QStringLiteral("powerPrimary")};
// These names serve twice: as the permitted "ioType" values and as the prefix of the register keys
// of that slot, as in IO21_AO1_IN_SECOND.
const QSet<QString> moduleSlots{QStringLiteral("IO11"), QStringLiteral("IO21"), QStringLiteral("IO31"),
                                QStringLiteral("IO12"), QStringLiteral("IO22"), QStringLiteral("IO32")};

// Item kinds whose widget shows the entry's "translation" as its caption or text.
const QSet<int> captionedKinds{ItemKind::Label,
                               ItemKind::ReadingLabel,
                               ItemKind::Button,
                               ItemKind::CheckBox,
                               ItemKind::BitCheckBox,
                               ItemKind::Radio,
                               ItemKind::BitRadio,
                               ItemKind::ComboBox,
                               ItemKind::BitComboBox,
                               ItemKind::LineEdit,
                               ItemKind::IpEdit,
                               ItemKind::SpinBox,
                               ItemKind::DateTimeMonthDayHourMinute,
                               ItemKind::DateMonthDay,
                               ItemKind::TimeHourMinute,
                               ItemKind::DateTimeDayTime};

// Checks one item's entry; returns the missing or wrong properties.
class EntryCheck
{
public:
    // The vocabulary and the map are held by reference, so both must outlive the check. The
    // calling test keeps them as locals declared before it.
    EntryCheck(const RestrictorVocabulary &vocabulary, int family, const RegisterMap &map)
        : m_vocabulary(vocabulary), m_family(family), m_map(map)
    {}

    // Gathers all faults of an item instead of stopping at the first, so one run shows everything
    // to be filled in. An empty list means the entry is complete; an item without any properties
    // gives the single fault "no entry".
    QStringList faults(const QString &page, int pageKind, const PageItem &item) const
    {
        QStringList f;
        const QJsonObject &p = item.definition.properties;
        const int kind = item.definition.itemKind;
        const QString key = RegisterKeys::name(m_family, item.registerId);
        if (p.isEmpty())
            return {QStringLiteral("no entry")};
        // A settings table names its columns in its header; its cells show no caption.
        if (!hasText(p, "translation") && pageKind != PageKind::SettingTable
            && (captionedKinds.contains(kind) || pageKind == PageKind::ReadingTable))
            f << QStringLiteral("translation");
        // Whether the register holds text is worked out here because checkKindKeys is static and
        // has no access to the register map.
        checkKindKeys(kind, p, isText(item.registerId), f);
        checkReading(p, f);
        checkRuleTables(key, p, f);
        if (page.startsWith(QLatin1String("I/O Module")) && pageKind == PageKind::ReadingNumber
            && (kind == ItemKind::Label || kind == ItemKind::ReadingLabel || kind == ItemKind::Button)) {
            const QString slot = p.value(QLatin1String("ioType")).toString();
            // Both halves are needed: a missing "ioType" gives an empty slot, and every key starts
            // with an empty string, so only the set lookup catches it. The prefix test catches a
            // known but wrong slot, such as IO11 on a key that begins with IO21.
            if (!moduleSlots.contains(slot) || !key.startsWith(slot))
                f << QStringLiteral("ioType of its slot");
        }
        return f;
    }

private:
    // A text register's line edit takes any text: it has no range.
    bool isText(int id) const
    {
        const int type = m_map.value(id).dataType;
        return type == DataType::Text || type == DataType::TextSame10;
    }

    static void checkKindKeys(int kind, const QJsonObject &p, bool text, QStringList &f)
    {
        switch (kind) {
        case ItemKind::ComboBox:
        case ItemKind::BitComboBox:
            // Any one of the three table forms is enough for a combo box, whereas a radio button
            // below must have the integer one.
            if (!hasTable(p, "intToStringTable") && !hasTable(p, "stringToStringTable")
                && !hasTable(p, "rawToStringTable"))
                f << QStringLiteral("value table");
            break;
        case ItemKind::Radio:
        case ItemKind::BitRadio:
            if (!hasTable(p, "intToStringTable"))
                f << QStringLiteral("intToStringTable");
            break;
        case ItemKind::LineEdit:
            // One range of any form will do. A "rangeTable" is accepted by its presence alone,
            // without a look at its contents.
            if (!text && !hasRange(p, "range") && !hasRange(p, "floatRange") && !hasRange(p, "hexRange")
                && !hasRange(p, "passwordRange") && !p.contains(QLatin1String("rangeTable")))
                f << QStringLiteral("range");
            break;
        case ItemKind::SpinBox:
            if (!hasRange(p, "range"))
                f << QStringLiteral("range");
            break;
        case ItemKind::Button:
            if (!p.contains(QLatin1String("command")))
                f << QStringLiteral("command");
            break;
        default:
            break;
        }
        // Stands after the switch because bit radios and bit combos need their position in
        // addition to the table asked for above. Position 0 is valid.
        if ((kind == ItemKind::BitCheckBox || kind == ItemKind::BitRadio || kind == ItemKind::BitComboBox)
            && !isIntegral(p.value(QLatin1String("bitPosition"))))
            f << QStringLiteral("bitPosition");
    }

    void checkReading(const QJsonObject &p, QStringList &f) const
    {
        // Presence alone marks a reading as scaled, so "isEnergy" set to false still calls for a
        // phase.
        const bool scaled = p.contains(QLatin1String("primaryType")) || p.contains(QLatin1String("isEnergy"));
        if (p.contains(QLatin1String("primaryType"))
            && !primaryTypes.contains(p.value(QLatin1String("primaryType")).toString()))
            f << QStringLiteral("primaryType of a known ratio");
        // A phase is checked wherever it is given, even on a reading that is not scaled; only its
        // absence depends on the scaling.
        if (p.contains(QLatin1String("phase"))) {
            if (!m_vocabulary.channels.contains(p.value(QLatin1String("phase")).toString()))
                f << QStringLiteral("phase of a known channel");
        } else if (scaled) {
            f << QStringLiteral("phase");
        }
    }

    // Works in two parts: the first picks its rule by register key, the second picks the combos by
    // their caption. Changing the wording of such a caption in the Parse data therefore takes its
    // combo out of the second part.
    void checkRuleTables(const QString &key, const QJsonObject &p, QStringList &f) const
    {
        const QJsonObject table = p.value(QLatin1String("intToStringTable")).toObject();
        const QString caption = p.value(QLatin1String("translation")).toString();
        for (const RuleValues &rule : ruleValues) {
            if (key != QLatin1String(rule.key))
                continue;
            // Every missing value is a fault of its own: ENERGY_READING without a table reports
            // the entries 0, 1 and 2.
            for (int value : rule.values) {
                if (!hasText(table, qPrintable(QString::number(value))))
                    f << QStringLiteral("intToStringTable entry %1").arg(value);
            }
        }
        // The combos whose options the restrictor replaces by the wiring or the CT
        // type: every option it offers must map back to a register value.
        if (caption.contains(QLatin1String("Input Channel")) && !m_vocabulary.inputChannels.isEmpty()
            && p.contains(QLatin1String("intToStringTable")) && !tableTexts(table).contains(m_vocabulary.inputChannels))
            f << QStringLiteral("intToStringTable of the input channel options");
        // The caption must match in full here, while the input channel and module type checks
        // accept it as part of a longer caption.
        if ((caption == QLatin1String("CT2") || caption == QLatin1String("CT42"))
            && !tableTexts(table).contains(m_vocabulary.currentOptions))
            f << QStringLiteral("intToStringTable of the CT options");
        if ((caption.contains(QLatin1String("AO Type")) || caption.contains(QLatin1String("AI Type")))
            && (!tableTexts(table).contains(m_vocabulary.moduleRanges)
                || !moduleSlots.contains(p.value(QLatin1String("ioType")).toString())))
            f << QStringLiteral("intToStringTable of the module ranges and ioType");
    }

    const RestrictorVocabulary &m_vocabulary;
    int m_family;
    const RegisterMap &m_map;
};

// The decimals a line edit takes: its decimal validator's, none for a whole-number or
// digit-pattern validator; -1 without a validator.
int fieldDecimals(const QLineEdit *edit)
{
    // The cast gives null both for another kind of validator and for no validator at all; the
    // return below tells the two apart.
    if (const auto *real = qobject_cast<const QDoubleValidator *>(edit->validator()))
        return real->decimals();
    return edit->validator() ? 0 : -1;
}

// The sample properties of a register item, as the page model carries them.
QJsonObject sampleProperties(const CommonOrganizer &model, int id)
{
    for (const QString &page : model.pageNames()) {
        // For a register that appears on several pages the first one in page order wins. If no
        // page has it, the result is an empty object.
        for (const PageItem &item : pageModelItems(model.pageRecord(page))) {
            if (item.registerId == id)
                return item.definition.properties;
        }
    }
    return {};
}

} // namespace

// The sample folder is activated once, before any test builds a page model, and the member keeps
// it alive until the test object goes.
class TestSampleParseData : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorkFolder> folder;

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        folder.reset(new TestWorkFolder);
        // A failure here makes Qt Test skip the test functions, so none of them runs without the
        // sample folder.
        QVERIFY(folder->activate());
    }

    void everyItemFindsItsEntry_data()
    {
        QTest::addColumn<int>("state");
        for (int i = 0; i < int(sizeof(familyStates) / sizeof(familyStates[0])); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(familyStates[i].name, familyStates[i].firmware))) << i;
    }

    void everyItemFindsItsEntry()
    {
        QFETCH(int, state);
        const FamilyState &s = familyStates[state];
        const FamilyDescriptor *descriptor = FamilyRegistry::find(s.family);
        // Has to come before the factories are called and before vocabularyOf, which uses the
        // descriptor without a check.
        QVERIFY(descriptor && descriptor->createOrganizer && descriptor->createRestrictor);
        std::unique_ptr<CommonOrganizer> model(descriptor->createOrganizer(QString::fromLatin1(s.firmware)));
        const RestrictorVocabulary vocabulary = vocabularyOf(s.family);
        QVERIFY(vocabulary.channels.contains(QStringLiteral("Ua")));
        // Every set contains the empty set, so without any module ranges each AO Type and AI Type
        // table would pass unseen.
        QVERIFY(!vocabulary.moduleRanges.isEmpty());
        const RegisterMap map = effectiveRegisterMap(descriptor->baseMap(), descriptor->patches(),
                                                     QString::fromLatin1(s.firmware));
        const EntryCheck check(vocabulary, s.family, map);

        QStringList table;
        int items = 0;
        for (const QString &page : model->pageNames()) {
            const PageRecord record = model->pageRecord(page);
            for (const PageItem &item : pageModelItems(record)) {
                // Save buttons need no Parse entry and are not counted as items.
                if (item.definition.itemKind == ItemKind::SaveButton)
                    continue;
                ++items;
                const QStringList faults = check.faults(page, record.info.pageKind, item);
                if (!faults.isEmpty())
                    table << QStringLiteral("%1 | %2 | %3")
                                 .arg(page, RegisterKeys::name(s.family, item.registerId), faults.join(", "));
            }
        }
        // Lines that agree in page, key and faults collapse into one, so the number in the failure
        // message counts distinct lines rather than items.
        table.removeDuplicates();
        // Guards against a hollow pass: a model that yields few or no items would otherwise leave
        // the table empty and the test green.
        QVERIFY(items > 1000);
        // Printed before the final check because a failing QVERIFY2 leaves the function at once.
        if (!table.isEmpty())
            qWarning().noquote() << "page | key | missing\n" + table.join('\n');
        QVERIFY2(table.isEmpty(), qPrintable(QStringLiteral("%1 items lack Parse properties").arg(table.size())));
    }

    void everyLineEditTakesItsRegisterDecimals_data()
    {
        everyItemFindsItsEntry_data();
        // The -1 stands for a family outside familyStates. Only this test understands it;
        // everyItemFindsItsEntry would use it as an array index.
        QTest::newRow("OvriDC EV 1.05") << -1;
    }

    // A numeric field takes and shows the decimals its register holds: a whole-number
    // register a field without a point, a register of thousandths three decimals.
    // Fields scaled by a ratio or a value table take the decimals of their table.
    void everyLineEditTakesItsRegisterDecimals()
    {
        QFETCH(int, state);
        // Taken by value, since one branch builds a temporary state and the other refers to the
        // table.
        const FamilyState s = state >= 0 ? familyStates[state] : FamilyState{2, "OvriDC EV", "1.05"};
        const FamilyDescriptor *descriptor = FamilyRegistry::find(s.family);
        QVERIFY(descriptor && descriptor->createOrganizer);
        std::unique_ptr<CommonOrganizer> model(descriptor->createOrganizer(QString::fromLatin1(s.firmware)));
        const RegisterMap map = effectiveRegisterMap(descriptor->baseMap(), descriptor->patches(),
                                                     QString::fromLatin1(s.firmware));
        CommonTemplate builder;
        QStringList table;
        int fields = 0;
        for (const QString &page : model->pageNames()) {
            for (const PageItem &item : pageModelItems(model->pageRecord(page))) {
                const QJsonObject &p = item.definition.properties;
                if (item.definition.itemKind != ItemKind::LineEdit || p.contains(QLatin1String("dependent"))
                    || p.contains(QLatin1String("rangeTable")))
                    continue;
                const RegisterDefinition d = map.value(item.registerId);
                RegisterRule::NumericRange range;
                // The order matters: range is filled by numericRange and may be read only after
                // that call has returned true.
                if (d.writeFunctionCode != 16 || !RegisterRule(d.dataType, d.count).numericRange(range))
                    continue;
                ++fields;
                // A fresh container for each item means that findChild can meet only this item's
                // edit, and the widgets go with it at the end of the pass.
                QWidget container;
                builder.createLineEditItem(&container, p, item);
                // Relies on the builder giving the edit the object name "value"; fieldDecimals
                // uses the pointer without a null check.
                const int decimals = fieldDecimals(container.findChild<QLineEdit *>(QStringLiteral("value")));
                // A register with three decimals behind a whole-number validator gives 0 against 3
                // and is listed. A field without a validator counts as -1.
                if (decimals != range.decimals)
                    table << QStringLiteral("%1 | %2 | %3 | %4")
                                 .arg(RegisterKeys::name(s.family, item.registerId))
                                 .arg(d.dataType)
                                 .arg(decimals)
                                 .arg(range.decimals);
            }
        }
        // The lines carry no page, so a register shown on several pages with the same mismatch is
        // reported once.
        table.removeDuplicates();
        if (!table.isEmpty())
            qWarning().noquote() << "key | data type | field decimals | register decimals\n" + table.join('\n');
        QVERIFY(fields > 0);
        QVERIFY2(table.isEmpty(), qPrintable(QStringLiteral("%1 fields take other decimals").arg(table.size())));
    }

    // What the meter holds is shown with the decimals of its register, no more, no less.
    void sampleFieldsShowWhatTheMeterHolds()
    {
        for (int family : {0, 1}) {
            const FamilyDescriptor *descriptor = FamilyRegistry::find(family);
            std::unique_ptr<CommonOrganizer> model(descriptor->createOrganizer(descriptor->sampleFirmware));
            const int rated = RegisterKeys::id(family, QStringLiteral("RATED_CURRENT"));
            const int second = RegisterKeys::id(family, QStringLiteral("IO21_AO1_IN_SECOND"));
            ViewTestPage page(family);
            // Both fields get the properties of the sample model, not ones written for the test,
            // so a wrong range in the Parse data shows up here.
            page.add(ItemKind::LineEdit, rated, sampleProperties(*model, rated));
            page.add(ItemKind::LineEdit, second, sampleProperties(*model, second));
            // The two values cover both directions: 1.004 must keep all three decimals, and 30.0
            // must appear as "30" without a point.
            page.fill({{rated, 1.004}, {second, 30.0}});
            QCOMPARE(page.value<QLineEdit>(rated)->text(), QStringLiteral("1.004"));
            // The shown text must also satisfy the field's own validator, otherwise a value read
            // from the meter would count as invalid input before the user changes anything.
            QVERIFY(page.value<QLineEdit>(rated)->hasAcceptableInput());
            QCOMPARE(page.value<QLineEdit>(second)->text(), QStringLiteral("30"));
            QVERIFY(page.value<QLineEdit>(second)->hasAcceptableInput());
        }
    }
};

// Starts a QApplication before the tests, which the widgets built in them need.
QTEST_MAIN(TestSampleParseData)
#include "tst_sample_parse_data.moc"
