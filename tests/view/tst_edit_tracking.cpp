/*
 * Drives the tracking of user edits on a settings page through real widgets. A test builds a
 * ViewTestPage, adds items from JSON properties, fills them with read values and calls trackPage;
 * then it changes widgets and compares the recorded values, caption colours, enabled states or the
 * list that editedWrites returns. That order matters: the read values are the baseline against
 * which a later change counts as an edit. The later tests use the same path for rules by which the
 * value of one item limits, enables or disables others. No state passes between tests, since each
 * builds its own page.
 */
#include "ViewTestPage.h"
#include "pages/DateTimeTexts.h"
#include "widgets/SheetLook.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <cmath>

using K = VantrelXV3ModbusDefs;

namespace {
// Only the end of a style sheet is compared, so the colour must be the last declaration of the
// last rule for the check to see it.
const char *const red = "red}";

// A check box is passed in itself, because it carries its own caption text; for the other kinds
// the tests pass the label called "name" inside the item's container.
bool captionIsRed(QWidget *caption) { return SheetLook::sheet(caption).endsWith(QLatin1String(red)); }
} // namespace

// Qt Test runs the private slots as test functions. A slot whose name ends in _data is not a test
// of its own: it supplies the rows for the slot of the same name, which then runs once per row.
class TestEditTracking : public QObject
{
    Q_OBJECT

private slots:
    void checkBoxes()
    {
        ViewTestPage page;
        page.add(ItemKind::CheckBox, 1, R"({"translation": "Enable"})");
        page.fill({{1, 0}});
        page.updater->trackPage({{1, 0}}, 0, page.area);
        auto *box = page.value<QCheckBox>(1);
        box->setChecked(true);
        QCOMPARE(page.edited(1), QVariant(1));
        QVERIFY(captionIsRed(box));
        // The partial state withdraws the edit, so the read 0 stands again and the caption turns
        // black. That it is the read value and not a fixed 0 shows in notReadBoxClickedRound,
        // where a box read as 1 keeps 1.
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        QCOMPARE(page.edited(1), QVariant(0));
        QVERIFY(!captionIsRed(box));
        QVERIFY(SheetLook::sheet(box).endsWith(QLatin1String("black}")));
    }

    // A box the meter did not send stays marked not read until clicked; clicked on, it
    // never comes back to the mark over a value Update would write (the mark recorded 0).
    // The mark itself is no edit, on a box read too: the read value stands.
    void notReadBoxClickedRound()
    {
        ViewTestPage page;
        page.add(ItemKind::CheckBox, 1, R"({"translation": "Read"})");
        page.add(ItemKind::CheckBox, 2, R"({"translation": "Not read"})");
        // An invalid QVariant stands for a value that was not read; fill shows it as the partial
        // state.
        page.fill({{1, 1}, {2, QVariant()}});
        page.updater->trackPage({{1, 1}, {2, QVariant()}}, 0, page.area);
        auto *box = page.value<QCheckBox>(2);
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
        // A plain tristate box would go from Unchecked back to PartiallyChecked on the third
        // click. Expecting Checked there proves that the mark has left the click cycle once the
        // user has made a choice.
        const Qt::CheckState round[] = {Qt::Checked, Qt::Unchecked, Qt::Checked};
        const QVariant recorded[] = {QVariant(1), QVariant(0), QVariant(1)};
        for (int k = 0; k < 3; ++k) {
            box->click();
            QCOMPARE(box->checkState(), round[k]);
            QCOMPARE(page.edited(2), recorded[k]);
        }
        // Putting the mark back by code drops the recorded 1. Nothing was read for this item, so
        // what remains is an invalid value, with no red caption.
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        QVERIFY(!page.edited(2).isValid());
        QVERIFY(!captionIsRed(box));
        // The same mark on a box read as 1 must not be recorded as 0, or an update would clear a
        // setting nobody touched.
        auto *read = page.value<QCheckBox>(1);
        read->setTristate(true);
        read->setCheckState(Qt::PartiallyChecked);
        QCOMPARE(page.edited(1), QVariant(1));
    }

    // A combo box reports a text, while the record needs the table key behind it. The cases here
    // are the awkward ones for that lookup: two keys with one text, a text without a key, and a
    // key that is not a number.
    void comboKeys()
    {
        ViewTestPage page;
        page.add(ItemKind::ComboBox, 1, R"({"intToStringTable": {"1": "Same", "10": "Same", "2": "Other"}})");
        page.add(ItemKind::ComboBox, 2, R"({"stringToStringTable": {"3": "Three", "x": "Letter"}})");
        page.fill({{1, 2}, {2, "3"}});
        page.updater->trackPage({{1, 2}, {2, "3"}}, 0, page.area);
        auto *combo = page.value<QComboBox>(1);
        // Keys 1 and 10 both show "Same", so the text alone is ambiguous; the expected record is
        // 10, the later of the two keys.
        combo->setCurrentText("Same");
        QCOMPARE(page.edited(1), QVariant(10));
        QVERIFY(captionIsRed(page.container(1)->findChild<QLabel *>("name")));
        combo->clear(); // reports an empty text, which no entry has
        QCOMPARE(page.edited(1), QVariant(10));
        auto *strings = page.value<QComboBox>(2);
        // The key behind "Letter" is "x", which does not convert to a number and is recorded as 0.
        strings->setCurrentText("Letter");
        QCOMPARE(page.edited(2), QVariant(0));
        // The key "3" is recorded as 3 and counts as equal to the text "3" that was read, so the
        // caption is not red although the choice went away and came back.
        strings->setCurrentText("Three");
        QCOMPARE(page.edited(2), QVariant(3));
        QVERIFY(!captionIsRed(page.container(2)->findChild<QLabel *>("name")));
    }

    // Bit items hold a whole register as a text of 16 binary digits, with bit 0 at the right end.
    // Items that share a bitmapName and an editor kind must see each other's changes, or the last
    // one written would undo the bits of the rest.
    void bitGroups()
    {
        ViewTestPage page;
        const QString zeros = "0000000000000000";
        page.add(ItemKind::BitCheckBox, 1, R"({"bitmapName": "FLAGS", "bitPosition": 3})");
        page.add(ItemKind::BitCheckBox, 2, R"({"bitmapName": "FLAGS", "bitPosition": 5})");
        // The position counts fields, not bits: the keys are two digits wide, so position 2 covers
        // bits 4 and 5. Choosing "Both" therefore puts "11" there and gives 0000000000110000.
        page.add(ItemKind::BitComboBox, 3,
                 R"({"bitmapName": "FLAGS", "bitPosition": 2, "rawToStringTable": {"00": "Off", "11": "Both"}})");
        page.add(ItemKind::BitCheckBox, 4, R"({"bitPosition": 0})");
        page.add(ItemKind::BitCheckBox, 5, R"({"bitPosition": 1})");
        const QVector<ModbusValuePair> values = {{1, zeros}, {2, zeros}, {3, zeros}, {4, zeros}, {5, zeros}};
        page.fill(values);
        page.updater->trackPage(values, 0, page.area);

        // Position 3 sets the fourth digit from the right, 0000000000001000. Item 2 has the same
        // register name and editor kind, so its recorded text changes as well.
        page.value<QCheckBox>(1)->setChecked(true);
        QCOMPARE(page.edited(1), QVariant("0000000000001000"));
        QCOMPARE(page.edited(2), QVariant("0000000000001000"));
        QCOMPARE(page.edited(3), QVariant(zeros)); // another editor class keeps its own text
        QVERIFY(captionIsRed(page.value<QCheckBox>(1)));
        // The caption is judged by the item's own bit. The shared text of item 2 has changed, but
        // its bit 5 has not, so it stays unmarked.
        QVERIFY(!captionIsRed(page.value<QCheckBox>(2)));

        page.value<QComboBox>(3)->setCurrentText("Both");
        QCOMPARE(page.edited(3), QVariant("0000000000110000"));

        // Items without a bit register name write their own registers only.
        page.value<QCheckBox>(4)->setChecked(true);
        QCOMPARE(page.edited(4), QVariant("0000000000000001"));
        QCOMPARE(page.edited(5), QVariant(zeros));
        // Item 5 starts from its own zeros and not from the text of item 4, so bit 0 is absent
        // from its result, and item 4 keeps its text unchanged.
        page.value<QCheckBox>(5)->setChecked(true);
        QCOMPARE(page.edited(5), QVariant("0000000000000010"));
        QCOMPARE(page.edited(4), QVariant("0000000000000001"));
    }

    void editedWrites()
    {
        ViewTestPage page;
        const QString zeros = "0000000000000000";
        page.add(ItemKind::BitCheckBox, 1, R"({"bitmapName": "FLAGS", "bitPosition": 0})");
        page.add(ItemKind::BitCheckBox, 2, R"({"bitmapName": "FLAGS", "bitPosition": 1})");
        page.add(ItemKind::BitCheckBox, 3, R"({"bitPosition": 2})");
        page.add(ItemKind::BitCheckBox, 4, R"({"bitPosition": 3})");
        page.add(ItemKind::SpinBox, 5, R"({"range": {"min": "0", "max": "99"}})");
        page.add(ItemKind::SpinBox, 6, R"({"range": {"min": "0", "max": "99"}})");
        const QVector<ModbusValuePair> values = {{1, zeros}, {2, zeros}, {3, zeros}, {4, zeros}, {5, 1}, {6, 1}};
        page.fill(values);
        page.updater->trackPage(values, 0, page.area);
        // Tracking alone must record nothing, or a page that was merely opened would have
        // something to write.
        QVERIFY(page.updater->editedWrites(page.area).isEmpty());
        // Items 1 and 2 set bits 0 and 1 of the register FLAGS, which add up to the one text
        // 0000000000000011.
        page.value<QCheckBox>(1)->setChecked(true);
        page.value<QCheckBox>(2)->setChecked(true);
        page.value<QCheckBox>(3)->setChecked(true);
        page.value<QCheckBox>(4)->setChecked(true);
        page.value<QSpinBox>(6)->setValue(9);
        // Both unnamed bit items keep their own write; the named register is written once.
        const QVector<ModbusValuePair> expected = {
            {3, "0000000000000100"}, {4, "0000000000001000"}, {6, 9}, {2, "0000000000000011"}};
        // The comparison covers the order too: items with a write of their own come first by id,
        // and the shared register follows under id 2, the last of its group. Spin box 5 was not
        // changed and is left out.
        QCOMPARE(page.updater->editedWrites(page.area), expected);
    }

    void fieldComboBoxes()
    {
        // Plain combo boxes that each show a two-bit field of one register: a choice changes
        // its own field of the shared bit string, and the register is written once.
        ViewTestPage page;
        for (int id : {1, 2, 3}) {
            // Positions 0, 1 and 2 with two-digit keys cover bits 0-1, 2-3 and 4-5, so the three
            // fields lie side by side without overlapping.
            QJsonObject field = ViewTestPage::json(
                R"({"bitmapName": "TRIG", "rawToStringTable": {"00": "Off", "01": "Up", "10": "Down", "11": "Both"}})");
            field.insert("bitPosition", id - 1);
            page.add(ItemKind::ComboBox, id, field);
        }
        // A table key of its own still stands for the whole register.
        page.add(ItemKind::ComboBox, 4,
                 R"({"bitmapName": "TRIG", "bitPosition": 3, "intToStringTable": {"0": "A", "5": "B"},
                     "rawToStringTable": {"00": "A", "01": "B"}})");
        // Read in pairs from the right, the last six digits 101101 give 01, 11 and 10, which the
        // table shows as "Up", "Both" and "Down" for items 1, 2 and 3.
        const QString read = "0000000000101101";
        const QVector<ModbusValuePair> values = {{1, read}, {2, read}, {3, read}, {4, 0}};
        page.fill(values);
        page.updater->trackPage(values, 0, page.area);
        QCOMPARE(page.value<QComboBox>(1)->currentText(), QString("Up"));
        QCOMPARE(page.value<QComboBox>(2)->currentText(), QString("Both"));
        QCOMPARE(page.value<QComboBox>(3)->currentText(), QString("Down"));
        QVERIFY(page.updater->editedWrites(page.area).isEmpty());

        // "Down" is the key 10, placed in bits 2-3: 101101 becomes 101001 and the neighbouring
        // fields keep their digits. The new text is recorded for all three items, but only item 2
        // gets a red caption, since only its field differs from what was read.
        page.value<QComboBox>(2)->setCurrentText("Down");
        for (int id : {1, 2, 3})
            QCOMPARE(page.edited(id), QVariant("0000000000101001"));
        QVERIFY(captionIsRed(page.container(2)->findChild<QLabel *>("name")));
        QVERIFY(!captionIsRed(page.container(1)->findChild<QLabel *>("name")));
        // The intToStringTable takes precedence over the bit table here: "B" is recorded as its
        // key 5 and not as the field 01. Although the item carries the name TRIG, its write stays
        // apart from the shared bit text.
        page.value<QComboBox>(4)->setCurrentText("B");
        QCOMPARE(page.edited(4), QVariant(5));
        const QVector<ModbusValuePair> expected = {{4, 5}, {3, "0000000000101001"}};
        QCOMPARE(page.updater->editedWrites(page.area), expected);

        // Choosing the read field again leaves nothing to write for the register.
        page.value<QComboBox>(2)->setCurrentText("Both");
        // "A" has the key 0, the value read for item 4, so this item drops out of the writes as
        // well.
        page.value<QComboBox>(4)->setCurrentText("A");
        QVERIFY(page.updater->editedWrites(page.area).isEmpty());
    }

    void bitRadio()
    {
        ViewTestPage page;
        page.add(ItemKind::BitRadio, 1,
                 R"({"bitmapName": "B", "bitPosition": 4, "intToStringTable": {"0": "No", "1": "Yes"}})");
        page.fill({{1, "1"}}); // short: made whole before the splice
        page.updater->trackPage({{1, "1"}}, 0, page.area);
        // The buttons are found by their table key as id. The read "1" is first filled up with
        // zeros to 16 digits; then bit 4 is set and bit 0 keeps its read value, which gives
        // 0000000000010001. Without the filling there would be no digit at position 4 to replace.
        page.value<QButtonGroup>(1)->button(1)->click();
        QCOMPARE(page.edited(1), QVariant("0000000000010001"));
    }

    // The rows hold a typed text and the raw value that must be recorded for it, which undoes the
    // scaling used for display. The tables are looked up by the value of the item named as
    // dependent, which reverseScaling sets to 1, hence the key "1" in the rows. A stored integer 7
    // is the read value and means that no edit was recorded.
    void reverseScaling_data()
    {
        QTest::addColumn<QString>("properties");
        QTest::addColumn<QString>("pageName");
        QTest::addColumn<int>("ct2Spec");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("stored");
        // A displayed value divided by 1000 is multiplied back: 12.345 * 1000 = 12345.
        QTest::newRow("/1000") << R"({"valueTable": {"1": "/1000"}})"
                               << "General" << 5 << "12.345" << QVariant(12345.0f);
        // The fraction is cut off, not rounded: 0.53 has no exact binary form, its product with
        // 100 falls just below 53, and 52 is stored.
        QTest::newRow("/100 rounds down") << R"({"valueTable": {"1": "/100"}})"
                                          << "General" << 5 << "0.53" << QVariant(52.0f);
        // Both steps apply: 12.345 * 1000 = 12345, then division by the current ratio 40 / 5 = 8
        // gives 1543.125, which is cut to 1543.
        QTest::newRow("Alarm current") << R"({"valueTable": {"1": "/1000"}, "primaryTable": {"1": "currentPrimary"}})"
                                       << "Alarm" << 333 << "12.345" << QVariant(1543.0f);
        // The ratio is CT1 / CT2 = 200 / 5 = 40, and 80 / 40 = 2.
        QTest::newRow("ratio without value table") << R"({"primaryTable": {"1": "currentPrimary"}})"
                                                   << "General" << 5 << "80" << QVariant(2.0f);
        // The range is spread over 4096 steps, so half of the maximum 20 gives 10 / 20 * 4096 =
        // 2048.
        QTest::newRow("4096 steps") << R"({"rangeTable": {"1": "0~20"}, "fixedRangeTable": {"1": ""}})"
                                    << "General" << 5 << "10" << QVariant(2048.0f);
        // Text that is no number counts as 0 and is still recorded as an edit, unlike the rows
        // below, where the scaling itself has no usable inverse.
        QTest::newRow("not a number") << R"({"valueTable": {"1": "/10"}})"
                                      << "General" << 5 << "abc" << QVariant(0.0f);
        // No raw value exists: the edit is not recorded (the read value stays).
        QTest::newRow("ratio 0") << R"({"primaryTable": {"1": "currentPrimary"}})"
                                 << "General" << 1 << "10" << QVariant(7);
        QTest::newRow("divisor 0") << R"({"valueTable": {"1": "/0"}})"
                                   << "General" << 5 << "10" << QVariant(7);
        // The typed value would be divided by the range maximum, which is 0 here.
        QTest::newRow("range maximum 0") << R"({"rangeTable": {"1": "0~0"}, "fixedRangeTable": {"1": ""}})"
                                         << "General" << 5 << "10" << QVariant(7);
        // "20" has no "~" and so names no maximum to divide by.
        QTest::newRow("4096 steps without range") << R"({"rangeTable": {"1": "20"}, "fixedRangeTable": {"1": ""}})"
                                                  << "General" << 5 << "10" << QVariant(7);
        // 7777 is only a marker for reverseScaling, which then sets PT2 to 0, so that the voltage
        // ratio 100 / 0 is infinite.
        QTest::newRow("infinite ratio") << R"({"primaryTable": {"1": "voltPrimary"}})"
                                        << "General" << 7777 << "10" << QVariant(7);
    }

    void reverseScaling()
    {
        QFETCH(QString, properties);
        QFETCH(QString, pageName);
        QFETCH(int, ct2Spec);
        QFETCH(QString, text);
        QFETCH(QVariant, stored);
        ViewTestPage page;
        // The marker 7777 selects the zero PT2. Otherwise a ct2Spec of 5 comes with a current
        // ratio of 200 / 5 = 40 and any other with 40 / 5 = 8; the expected values in the rows
        // rest on these numbers.
        if (ct2Spec == 7777)
            page.watch({{K::CT2_SPEC, 5}, {K::PT1, 100.0}, {K::PT2, 0.0}, {K::CT1, 1}, {K::CT2, 1}});
        else
            page.watch({{K::CT2_SPEC, ct2Spec},
                        {K::PT1, 100.0},
                        {K::PT2, 100.0},
                        {K::CT1, ct2Spec == 5 ? 200 : 40},
                        {K::CT2, 5}});
        page.add(ItemKind::SpinBox, K::CURRENT_WIRING, R"({"range": {"min": "0", "max": "9"}})");
        QJsonObject edit = ViewTestPage::json(properties.toUtf8().constData());
        edit.insert("dependent", "CURRENT_WIRING");
        page.add(ItemKind::LineEdit, K::PT1, edit);
        // The value 1 of CURRENT_WIRING selects the "1" entries of the tables. The 7 is an int on
        // purpose: accepted edits are recorded as float, so an edit that was not recorded can be
        // told by its type.
        const QVector<ModbusValuePair> values = {{K::CURRENT_WIRING, 1}, {K::PT1, 7}};
        page.fill(values, pageName);
        page.updater->trackPage(values, 0, page.area);
        page.value<QLineEdit>(K::PT1)->setText(text);
        const QVariant edited = page.edited(K::PT1);
        // The types are compared first because QVariant equality can convert between number types,
        // so a float 7 could pass for the int 7.
        QCOMPARE(edited.userType(), stored.userType());
        QCOMPARE(edited, stored);
    }

    void plainLineEdits()
    {
        ViewTestPage page;
        page.add(ItemKind::LineEdit, 1, "{}");
        page.add(ItemKind::LineEdit, 2, R"({"floatRange": {"min": "0.5", "max": "9.5"}})");
        page.add(ItemKind::IpEdit, 3, "{}");
        const QVector<ModbusValuePair> values = {{1, 5}, {2, 1.5f}, {3, QVariant()}};
        page.fill(values);
        page.updater->trackPage(values, 0, page.area);
        // Hexadecimal is not understood: the text does not convert as a decimal number and is
        // recorded as 0.
        page.value<QLineEdit>(1)->setText("0x10");
        QCOMPARE(page.edited(1), QVariant(0));
        // Typing the read value again is no longer a change, so the caption loses its red.
        page.value<QLineEdit>(1)->setText("5");
        QCOMPARE(page.edited(1), QVariant(5));
        QVERIFY(!captionIsRed(page.container(1)->findChild<QLabel *>("name")));
        // The floatRange property makes the record a float; an integer conversion would lose the
        // .5.
        page.value<QLineEdit>(2)->setText("2.5");
        QCOMPARE(page.edited(2).userType(), int(QMetaType::Float));
        QCOMPARE(page.edited(2), QVariant(2.5f));
        // An address is recorded as text, not as a number.
        page.value<QLineEdit>(3)->setText("10.0.0.1");
        QCOMPARE(page.edited(3).userType(), int(QMetaType::QString));
    }

    void spinAndTimes()
    {
        ViewTestPage page;
        page.add(ItemKind::SpinBox, 1, R"({"range": {"min": "0", "max": "99"}})");
        page.add(ItemKind::DateTimeMonthDayHourMinute, 2, R"({"dateTimeName": "DST"})");
        page.add(ItemKind::DateTimeMonthDayHourMinute, 3, R"({"dateTimeName": "DST"})");
        page.add(ItemKind::DateTimeMonthDayHourMinute, 4, "{}");
        const QVector<ModbusValuePair> values = {{1, 3}, {2, "03-10 02:00"}, {3, "11-03 02:00"}, {4, "01-01 00:00"}};
        page.fill(values);
        page.updater->trackPage(values, 0, page.area);
        // The spy is attached after tracking has started, so it counts only the messages caused by
        // the edits below.
        QSignalSpy messages(page.updater, &ViewUpdater::sendMsg);
        page.value<QSpinBox>(1)->setValue(12);
        QCOMPARE(page.edited(1), QVariant(12));
        // Items 2 and 3 share the dateTimeName "DST", and item 3 now takes the time of item 2. The
        // user is told once, but the edit is recorded all the same: the message is a warning and
        // not a refusal.
        page.value<QDateTimeEdit>(3)->setDateTime(QDateTime::fromString("03-10 02:00", "MM-dd HH:mm"));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), QString("Same Date Time! Please Check!"));
        QCOMPARE(page.edited(3), QVariant("03-10 02:00"));
        // This time equals that of no other item, so the message count stays at 1.
        page.value<QDateTimeEdit>(4)->setDateTime(QDateTime::fromString("05-05 05:05", "MM-dd HH:mm"));
        QCOMPARE(messages.count(), 1);
    }

    // What an edit of a date-time item writes reads back as the same choice:
    // one row per date-time kind the updater knows, so a new kind needs its row.
    void dateTimeEditsReadBackAsWritten_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("firstRead");
        QTest::addColumn<QString>("written");
        const QMap<int, QPair<QString, QString>> texts = {
            {ItemKind::DateTimeMonthDayHourMinute, {"01-01 00:00", "03-05 06:07"}},
            {ItemKind::DateMonthDay, {"01-01", "03-05"}},
            {ItemKind::TimeHourMinute, {"00:00", "06:07"}},
            {ItemKind::DateTimeDayTime, {"01 00:00:00", "05 06:07:08"}},
        };
        // The rows come from the updater's own table of kinds. For a kind without an entry in
        // texts, value() returns empty strings, so the row fails when the recorded text is
        // compared, where a skipped row would go unnoticed.
        for (const DateTimeTexts::KindFormat &row : DateTimeTexts::kindFormats) {
            const QPair<QString, QString> t = texts.value(row.kind);
            QTest::newRow(row.format) << row.kind << t.first << t.second;
        }
    }

    void dateTimeEditsReadBackAsWritten()
    {
        QFETCH(int, kind);
        QFETCH(QString, firstRead);
        QFETCH(QString, written);
        ViewTestPage page;
        page.add(kind, 1, "{}");
        page.fill({{1, firstRead}});
        page.updater->trackPage({{1, firstRead}}, 0, page.area);
        auto *edit = page.value<QDateTimeEdit>(1);
        auto *caption = page.container(1)->findChild<QLabel *>("name");
        // One moment serves all kinds, and each keeps only the parts in its format: the
        // day-and-time kind records "05 06:07:08", the hour-and-minute kind "06:07". Every part
        // differs from that of firstRead, so a part that was dropped or swapped would show.
        edit->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(6, 7, 8)));
        QCOMPARE(page.edited(1), QVariant(written));
        QVERIFY(captionIsRed(caption));
        // The meter answers the update's read-back with the text written: nothing is left to write.
        page.fill({{1, written}});
        QCOMPARE(page.info(1).readValue, QVariant(written));
        QCOMPARE(page.edited(1), QVariant(written));
        // In the register's digits, whatever the computer's language.
        QCOMPARE(QLocale::c().toString(edit->dateTime(), DateTimeTexts::formatOf(kind)), written);
    }

    // Texts without a year still read February 29 (a TOU holiday, a DST start),
    // and reading it leaves nothing to write.
    void leapDayReads_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("MM-dd HH:mm") << int(ItemKind::DateTimeMonthDayHourMinute) << "02-29 23:59";
        QTest::newRow("MM-dd") << int(ItemKind::DateMonthDay) << "02-29";
    }

    void leapDayReads()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        ViewTestPage page;
        page.add(kind, 1, "{}");
        // The first fill puts January 1 into the widget, cut to the length of the tested text:
        // "01-01" for MM-dd, all eleven characters for the longer format. February 29 then has to
        // replace a date already shown.
        page.fill({{1, QStringLiteral("01-01 00:00").left(text.size())}});
        page.fill({{1, text}});
        page.updater->trackPage({{1, text}}, 0, page.area);
        auto *edit = page.value<QDateTimeEdit>(1);
        // The texts carry no year, and February 29 exists only in leap years. Unless the widget
        // holds a leap year, the date could not be shown and a different day would count as an
        // edit.
        QCOMPARE(edit->date().month(), 2);
        QCOMPARE(edit->date().day(), 29);
        QCOMPARE(QLocale::c().toString(edit->dateTime(), DateTimeTexts::formatOf(kind)), text);
        QCOMPARE(page.edited(1), QVariant(text));
    }

    void programChangesOfRadioGroupsAreNotTracked()
    {
        ViewTestPage page;
        page.add(ItemKind::Radio, 1, R"({"intToStringTable": {"0": "A", "1": "B"}})");
        page.fill({{1, 0}});
        page.updater->trackPage({{1, 0}}, 0, page.area);
        // A fill after tracking has started brings a new read value, so 1 becomes the baseline as
        // well as the shown choice.
        page.fill({{1, 1}});
        QCOMPARE(page.edited(1), QVariant(1));
        // 0 was the first value read, yet clicking it is an edit now, because it is compared with
        // the 1 of the latest fill.
        page.value<QButtonGroup>(1)->button(0)->click();
        QCOMPARE(page.edited(1), QVariant(0));
        QVERIFY(captionIsRed(page.container(1)->findChild<QLabel *>("name")));
    }

    void refillOfLaterFillsIsNotAnEdit()
    {
        ViewTestPage page;
        page.add(ItemKind::SpinBox, 1, R"({"range": {"min": "0", "max": "99"}})");
        page.fill({{1, 3}});
        page.updater->trackPage({{1, 3}}, 0, page.area);
        // Filling changes the spin box by code, which emits the same valueChanged signal as a
        // user's edit. The read value has to move along with it, or the new reading would look
        // like a change to write.
        page.fill({{1, 8}});
        QCOMPARE(page.info(1).readValue, QVariant(8));
        QCOMPARE(page.edited(1), QVariant(8));
    }

    void trackersByKind()
    {
        // The other tests pass 0 as the second argument of trackPage. With the kinds listed here,
        // a changed spin box is not recorded and the read 3 stands.
        for (int kind : {6, 8, 9, 10, 42}) {
            ViewTestPage page;
            page.add(ItemKind::SpinBox, 1, R"({"range": {"min": "0", "max": "99"}})");
            page.fill({{1, 3}});
            page.updater->trackPage({{1, 3}}, kind, page.area);
            page.value<QSpinBox>(1)->setValue(4);
            QCOMPARE(page.edited(1), QVariant(3));
        }
    }

    // Edit rules.

    void comboValueRule()
    {
        // The text chosen in the first combo box decides which entries the target offers.
        // trackPage applies the rule at once: the read choice "3LN" allows two of the three
        // entries, and the read "2CT" stays chosen because it is one of them.
        ViewTestPage page;
        page.add(
            ItemKind::ComboBox, K::VOLTAGE_WIRING,
            R"({"intToStringTable": {"0": "3LN", "1": "1LN", "2": "Other"}, "valueSpecialRestriction": {"target": "CURRENT_WIRING", "3LN": ["3CT", "2CT"], "1LN": ["1CT"]}, "enableSpecialRestriction": {"target": ["PT1"], "3LN": [false]}})");
        page.add(ItemKind::ComboBox, K::CURRENT_WIRING,
                 R"({"stringToStringTable": {"a": "3CT", "b": "2CT", "c": "1CT"}})");
        page.add(ItemKind::LineEdit, K::PT1, "{}");
        const QVector<ModbusValuePair> values = {{K::VOLTAGE_WIRING, 0}, {K::CURRENT_WIRING, "b"}, {K::PT1, 1}};
        page.fill(values);
        page.updater->trackPage(values, 0, page.area);
        auto *target = page.value<QComboBox>(K::CURRENT_WIRING);
        QCOMPARE(target->count(), 2);
        QCOMPARE(target->currentText(), QString("2CT"));
        QVERIFY(page.value<QLineEdit>(K::PT1)->isEnabled()); // only the value rule is wired
        // "2CT" is not among the entries for "1LN", so the choice moves to the only one left.
        page.value<QComboBox>(K::VOLTAGE_WIRING)->setCurrentText("1LN");
        QCOMPARE(target->count(), 1);
        QCOMPARE(target->currentText(), QString("1CT"));
        // A choice for which the rule has no list leaves the target with no entries and an empty
        // text.
        page.value<QComboBox>(K::VOLTAGE_WIRING)->setCurrentText("Other");
        QCOMPARE(target->count(), 0);
        QCOMPARE(target->currentText(), QString());
    }

    void spinValueRule()
    {
        ViewTestPage page;
        page.add(ItemKind::SpinBox, K::PT1,
                 R"({"range": {"min": "0", "max": "99"}, "valueSpecialRestriction": {"target": ["PT2", "CT1"]}})");
        page.add(ItemKind::SpinBox, K::PT2, R"({"range": {"min": "0", "max": "99"}})");
        page.add(ItemKind::SpinBox, K::CT1, R"({"range": {"min": "0", "max": "99"}})");
        const QVector<ModbusValuePair> values = {{K::PT1, 20}, {K::PT2, 9}, {K::CT1, 3}};
        page.fill(values);
        page.updater->trackPage(values, 0, page.area);
        // The new value becomes the maximum of both targets. PT2 held 9 and is pulled down to 7;
        // CT1 held 3 and keeps room, so its new limit is seen in the tool tip.
        page.value<QSpinBox>(K::PT1)->setValue(7);
        QCOMPARE(page.value<QSpinBox>(K::PT2)->maximum(), 7);
        QCOMPARE(page.value<QSpinBox>(K::PT2)->value(), 7);
        QCOMPARE(page.edited(K::PT2), QVariant(7)); // the clamp is tracked like an edit
        QCOMPARE(page.value<QSpinBox>(K::CT1)->toolTip(), QString("Range : 0~7"));
    }

    // The flags match the targets by position. For "A", [true, 1] enables PT1, while PT2 and CT1
    // are disabled, since only a JSON true enables a target.
    void comboEnableRule()
    {
        ViewTestPage page;
        page.add(
            ItemKind::ComboBox, 1,
            R"({"intToStringTable": {"0": "A", "1": "B"}, "enableSpecialRestriction": {"target": ["PT1", "PT2", "CT1"], "A": [true, 1], "B": [true, true, true]}})");
        page.add(ItemKind::LineEdit, K::PT1, "{}");
        page.add(ItemKind::LineEdit, K::PT2, "{}");
        page.add(ItemKind::LineEdit, K::CT1, "{}");
        const QVector<ModbusValuePair> values = {{1, 0}, {K::PT1, 1}, {K::PT2, 1}, {K::CT1, 1}};
        page.fill(values);
        page.updater->trackPage(values, 0, page.area);
        QVERIFY(page.value<QLineEdit>(K::PT1)->isEnabled());
        QVERIFY(!page.value<QLineEdit>(K::PT2)->isEnabled()); // 1 is no flag
        QVERIFY(!page.value<QLineEdit>(K::CT1)->isEnabled()); // no flag at all
        page.value<QComboBox>(1)->setCurrentText("B");
        QVERIFY(page.value<QLineEdit>(K::CT1)->isEnabled());
    }

    // The flags are looked up by the button's id "1", not by its text "On". With no button checked
    // there is no entry to apply, and the targets start disabled. A line edit, a combo box and a
    // bit check box serve as targets, so the rule must reach different widget types.
    void radioEnableRule()
    {
        ViewTestPage page;
        page.add(
            ItemKind::Radio, 1,
            R"({"intToStringTable": {"0": "Off", "1": "On"}, "enableSpecialRestriction": {"target": ["PT1", "CT1", "CT2"], "1": [true, true, true]}})");
        page.add(ItemKind::LineEdit, K::PT1, "{}");
        page.add(ItemKind::ComboBox, K::CT1, R"({"intToStringTable": {"0": "x"}})");
        page.add(ItemKind::BitCheckBox, K::CT2, R"({"bitPosition": 0})");
        const QVector<ModbusValuePair> values = {{1, 5}, {K::PT1, 1}, {K::CT1, 0}, {K::CT2, "0"}};
        page.fill(values); // no button has id 5: none is checked
        page.updater->trackPage(values, 0, page.area);
        QVERIFY(!page.value<QLineEdit>(K::PT1)->isEnabled());
        QVERIFY(!page.value<QComboBox>(K::CT1)->isEnabled());
        QVERIFY(!page.value<QCheckBox>(K::CT2)->isEnabled());
        page.value<QButtonGroup>(1)->button(1)->click();
        QVERIFY(page.value<QLineEdit>(K::PT1)->isEnabled());
        QVERIFY(page.value<QComboBox>(K::CT1)->isEnabled());
        QVERIFY(page.value<QCheckBox>(K::CT2)->isEnabled());
    }

    // The restriction has another shape for spin boxes: each value lists the targets it enables,
    // and a target listed only under other values is disabled. The read 1 thus enables PT2 and
    // disables PT1.
    void spinEnableRule()
    {
        ViewTestPage page;
        page.add(
            ItemKind::SpinBox, 1,
            R"({"range": {"min": "0", "max": "9"}, "enableSpecialRestriction": {"0": ["PT1"], "1": ["PT2"], "2": ["PT1"]}})");
        page.add(ItemKind::SpinBox, K::PT1, R"({"range": {"min": "0", "max": "9"}})");
        page.add(ItemKind::DateMonthDay, K::PT2, "{}");
        const QVector<ModbusValuePair> values = {{1, 1}, {K::PT1, 0}, {K::PT2, "01-01"}};
        page.fill(values);
        page.updater->trackPage(values, 0, page.area);
        QVERIFY(!page.value<QSpinBox>(K::PT1)->isEnabled());
        QVERIFY(page.value<QDateTimeEdit>(K::PT2)->isEnabled());
        page.value<QSpinBox>(1)->setValue(2);
        QVERIFY(page.value<QSpinBox>(K::PT1)->isEnabled());
        // The list for 0 is missing PT2, so moving there from 2 keeps that item disabled.
        page.value<QSpinBox>(1)->setValue(0);
        QVERIFY(!page.value<QDateTimeEdit>(K::PT2)->isEnabled());
    }

    // Two spin boxes guard the same target, which is enabled only while the current values of both
    // list it. CT41 = 1 lists PT1 but CT42 = 2 does not, so PT1 starts disabled; raising CT42 to 3
    // completes the pair, and setting CT41 to 0 breaks it again.
    void crossCheckedSpinBoxes()
    {
        ViewTestPage page;
        page.add(
            ItemKind::SpinBox, K::CT41,
            R"({"range": {"min": "0", "max": "9"}, "crossCheckTarget": "CT42", "enableSpecialRestriction": {"0": [], "1": ["PT1"]}})");
        page.add(
            ItemKind::SpinBox, K::CT42,
            R"({"range": {"min": "0", "max": "9"}, "crossCheckTarget": "CT41", "enableSpecialRestriction": {"0": [], "1": [], "2": [], "3": ["PT1"]}})");
        page.add(ItemKind::SpinBox, K::PT1, R"({"range": {"min": "0", "max": "9"}})");
        const QVector<ModbusValuePair> values = {{K::CT41, 1}, {K::CT42, 2}, {K::PT1, 0}};
        page.fill(values);
        page.updater->trackPage(values, 0, page.area);
        QVERIFY(!page.value<QSpinBox>(K::PT1)->isEnabled());
        page.value<QSpinBox>(K::CT42)->setValue(3);
        QVERIFY(page.value<QSpinBox>(K::PT1)->isEnabled());
        page.value<QSpinBox>(K::CT41)->setValue(0);
        QVERIFY(!page.value<QSpinBox>(K::PT1)->isEnabled());
    }

    void checkBoxRules()
    {
        ViewTestPage page;
        page.add(ItemKind::BitCheckBox, 1,
                 R"({"bitPosition": 0, "andEnableRestriction": {"checkTarget": ["PT2"], "target": ["CT1"]}})");
        page.add(ItemKind::BitCheckBox, K::PT2, R"({"bitPosition": 1})");
        page.add(ItemKind::BitCheckBox, K::CT1, R"({"bitPosition": 2})");
        page.add(ItemKind::BitCheckBox, 2,
                 R"({"bitPosition": 3, "andDisableRestriction": {"target": ["CT2", "CT41"]}})");
        page.add(ItemKind::BitCheckBox, 3,
                 R"({"bitPosition": 4, "andDisableRestriction": {"target": ["PT1", "CT42", "CT2_SPEC"]}})");
        for (int id : {int(K::CT2), int(K::CT41), int(K::PT1), int(K::CT42), int(K::CT2_SPEC)})
            page.add(ItemKind::BitCheckBox, id, R"({"bitPosition": 5})");
        // Only bit 0 is set, so item 1 starts checked and the boxes at other positions start
        // unchecked.
        const QString bits = "0000000000000001";
        QVector<ModbusValuePair> values;
        // The ids are taken from the page's map after all items have been added, so every item
        // gets a read value.
        for (int id : page.map.keys())
            values.append({id, bits});
        page.fill(values);
        page.updater->trackPage(values, 0, page.area);
        QVERIFY(!page.value<QCheckBox>(K::CT1)->isEnabled()); // PT2 unchecked
        page.value<QCheckBox>(K::PT2)->setChecked(true);
        // Item 1 owns the rule and is switched off and on after PT2 was checked. CT1 is therefore
        // tested right after a change of the owner, with both boxes checked.
        page.value<QCheckBox>(1)->setChecked(false);
        page.value<QCheckBox>(1)->setChecked(true);
        QVERIFY(page.value<QCheckBox>(K::CT1)->isEnabled());

        // With two targets the disabling follows the box in both directions: checked disables
        // them, unchecked enables them again.
        page.value<QCheckBox>(2)->setChecked(true);
        QVERIFY(!page.value<QCheckBox>(K::CT2)->isEnabled());
        page.value<QCheckBox>(2)->setChecked(false);
        QVERIFY(page.value<QCheckBox>(K::CT41)->isEnabled());

        page.value<QCheckBox>(3)->setChecked(false);
        QVERIFY(!page.container(K::PT1)->isEnabled()); // three targets stay disabled
        QVERIFY(!page.container(K::CT2_SPEC)->isEnabled());
    }

    // The entry "Is Reverse" disables the target as soon as tracking starts, and changing to the
    // lower-case "reverse" releases it. The state is checked on the container, so the caption is
    // covered together with the editor.
    void comboDisableRule()
    {
        ViewTestPage page;
        page.add(
            ItemKind::ComboBox, 1,
            R"({"intToStringTable": {"0": "Forward", "1": "Is Reverse", "2": "reverse"}, "andDisableRestriction": {"target": ["PT1"]}})");
        page.add(ItemKind::LineEdit, K::PT1, "{}");
        const QVector<ModbusValuePair> values = {{1, 1}, {K::PT1, 1}};
        page.fill(values);
        page.updater->trackPage(values, 0, page.area);
        QVERIFY(!page.container(K::PT1)->isEnabled());
        page.value<QComboBox>(1)->setCurrentText("reverse");
        QVERIFY(page.container(K::PT1)->isEnabled());
    }

    void captionRefill()
    {
        ViewTestPage page;
        // These watched values decide the entries that the combo boxes below receive; the items
        // are recognised by their translation and, for the AI and AO types, by ioType as well.
        page.watch({{K::CT2_SPEC, 200}, {K::VOLTAGE_WIRING, 4}, {K::IO21_MODEL, "B1"}, {K::IO31_MODEL, "N/A"}});
        page.add(ItemKind::ComboBox, 1, R"({"translation": "CT2", "intToStringTable": {"0": "80mA", "1": "5A"}})");
        page.add(ItemKind::ComboBox, 2, R"({"translation": "Ua Input Channel", "intToStringTable": {"0": "Vb"}})");
        page.add(ItemKind::ComboBox, 3,
                 R"({"translation": "AI Type", "ioType": "IO21", "intToStringTable": {"0": "x"}})");
        page.add(ItemKind::ComboBox, 4,
                 R"({"translation": "AO Type", "ioType": "IO31", "intToStringTable": {"0": "x"}})");
        page.add(ItemKind::ComboBox, 5,
                 R"({"translation": "Mode", "temporaryDisable": {}, "intToStringTable": {"0": "x"}})");
        const QVector<ModbusValuePair> values = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
        page.fill(values);
        page.updater->trackPage(values, 0, page.area);
        auto *ct = page.value<QComboBox>(1);
        // The list has grown from the two entries of the table to three. The read choice must
        // survive this, and replacing the entries must not be recorded as an edit, so the value
        // stays 0.
        QCOMPARE(ct->count(), 3);
        QCOMPARE(ct->currentText(), QString("80mA"));
        QCOMPARE(page.edited(1), QVariant(0));
        auto *channel = page.value<QComboBox>(2);
        // The table had only "Vb"; the list now has four entries, with the choice restored by its
        // text.
        QCOMPARE(channel->count(), 4);
        QCOMPARE(channel->currentText(), QString("Vb"));
        QCOMPARE(page.value<QComboBox>(3)->itemText(1), QString("4 ~ 20mA"));
        QCOMPARE(page.value<QComboBox>(4)->count(), 1);
        // The temporaryDisable object is empty, so its presence alone is enough to disable the
        // combo box.
        QVERIFY(!page.value<QComboBox>(5)->isEnabled());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it; without that include the meta-object code would be missing at link time.
QTEST_MAIN(TestEditTracking)
#include "tst_edit_tracking.moc"
