// The entry rules: what a field takes and why it refuses a text, what a register holds
// and why it refuses a value, in the words the update's warning gives.
#include "entry/FieldRule.h"
#include "entry/RegisterRule.h"

#include <QtTest>

// Checks two rule types through the sentence each builds for a refused value, with an empty
// sentence standing for a value that is taken. Field rules are asked with typed text and also say
// whether they take the text or keep it; register rules are built from a data type and a register
// count and are asked with a QVariant. Each table slot fills named columns that its test slot
// fetches by the same names, one run per row. The remaining checks cover the two static helpers
// that trim surrounding space in place and move a position along with it.
class TestEntryRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds private slots by name and runs the one ending in _data first to fill the table
    // of its partner, so a pair must be renamed together.
    void fieldRefusals_data();
    void fieldRefusals();
    void registerRefusals_data();
    void registerRefusals();
    void surroundingSpaceLeftOut();
    void pastedSpaceLeftOut_data();
    void pastedSpaceLeftOut();
};

namespace {

// The rules are shared by all rows and are constant, so no row can change what a later one sees.
// Their limits are spelled out in the expected sentences: changing a range or digit count here
// means changing those texts too.
const FieldRule whole = FieldRule::wholeNumber(1, 50000);
const FieldRule tenths = FieldRule::decimalNumber(50.0, 400.0, 1);
const FieldRule password = FieldRule::digits(4, QStringLiteral("0123456789"), QStringLiteral("0-9"));
const FieldRule signedWhole = FieldRule::wholeNumber(-10, 10);
const FieldRule hexCode = FieldRule::digits(4, QStringLiteral("0123456789ABCDEF"), QStringLiteral("0-9 and A-F"));

} // namespace

// Lets a FieldRule travel in a QVariant, which the "rule" column and its QFETCH need. It stands
// outside the unnamed namespace because the macro specializes a Qt template at global scope.
Q_DECLARE_METATYPE(FieldRule)

void TestEntryRules::fieldRefusals_data()
{
    QTest::addColumn<FieldRule>("rule");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("holding");
    QTest::addColumn<QString>("warning"); // empty: taken
    // The "holding" column is declared as int, and Qt Test checks each streamed value against its
    // column's type, so the enumerators are turned into int once here.
    const int takes = FieldRule::Takes, keeps = FieldRule::Keeps;
    QTest::newRow("whole") << whole << "100" << takes << "";
    QTest::newRow("whole point") << whole << "100.5" << keeps
                                 << "X : 100.5 is not accepted! X takes whole numbers only";
    QTest::newRow("whole comma") << whole << "100,5" << keeps
                                 << "X : 100,5 is not accepted! X takes whole numbers only";
    // 1e2 is 100 and lies inside 1 to 50000, so this row fails if the text is merely converted and
    // range-checked: the written form is refused on its own account.
    QTest::newRow("exponent in range") << whole << "1e2" << keeps
                                       << "X : 1e2 is not accepted! X takes plain numbers only, not the exponent form";
    QTest::newRow("above") << whole << "50001" << keeps << "X : 50001 is out of range! Range : 1~50000";
    // The sentence quotes the text as it stands, so an empty one leaves two spaces in a row after
    // the colon. They belong to the expected string.
    QTest::newRow("empty") << whole << "" << keeps << "X :  is not accepted! X takes a number";
    QTest::newRow("sign inside") << whole << "1-5" << keeps << "X : 1-5 is not accepted! X takes a number";
    // A key that is no part of a number is kept too: dropped, "1x5" became 15.
    QTest::newRow("letter") << whole << "1x5" << keeps << "X : 1x5 is not accepted! X takes numbers only, not \"x\"";
    QTest::newRow("letter first") << whole << "x" << keeps << "X : x is not accepted! X takes numbers only, not \"x\"";
    QTest::newRow("unit pasted") << tenths << "230 V" << keeps
                                 << "X : 230 V is not accepted! X takes numbers only, not \"V\"";
    // The first character that cannot belong to a number is the one named: "k" here, not the "V"
    // after it.
    QTest::newRow("unit after exponent letter")
        << tenths << "15kV" << keeps << "X : 15kV is not accepted! X takes numbers only, not \"k\"";
    QTest::newRow("tenths") << tenths << "230.5" << takes << "";
    QTest::newRow("tenths comma") << tenths << "230,5" << keeps
                                  << "X : 230,5 is not accepted! X takes \".\" as the decimal point, not \",\"";
    QTest::newRow("tenths two decimals") << tenths << "230.25" << keeps
                                         << "X : 230.25 is not accepted! X takes at most 1 decimal";
    QTest::newRow("tenths second point") << tenths << "230.0.5" << keeps
                                         << "X : 230.0.5 is not accepted! X takes a number";
    QTest::newRow("tenths space inside") << tenths << "230 5" << keeps
                                         << "X : 230 5 is not accepted! X takes a number without spaces in it";
    // The limits are printed with the rule's own number of decimals, 50.0~400.0, while the
    // whole-number rule prints 1~50000.
    QTest::newRow("tenths below") << tenths << "49.9" << keeps << "X : 49.9 is out of range! Range : 50.0~400.0";
    // Leading zeros count as digits: 0042 meets the exact length of 4, which a conversion to the
    // number 42 would lose.
    QTest::newRow("password") << password << "0042" << takes << "";
    QTest::newRow("password short") << password << "12" << keeps << "X : 12 is not accepted! X takes exactly 4 digits";
    QTest::newRow("password long") << password << "12345" << keeps
                                   << "X : 12345 is not accepted! X takes exactly 4 digits";
    QTest::newRow("password letter") << password << "12a4" << keeps
                                     << "X : 12a4 is not accepted! X takes the digits 0-9 only";
    QTest::newRow("hex") << hexCode << "00CD" << takes << "";
    QTest::newRow("hex lower case") << hexCode << "00cd" << keeps
                                    << "X : 00cd is not accepted! X takes the digits 0-9 and A-F only";
    // The true reason, the character named whole.
    QTest::newRow("thousands separator") << whole << "1,000" << keeps
                                         << "X : 1,000 is not accepted! X takes numbers without a thousands separator";
    // These are the Arabic-Indic digits one, five, zero. Read by value they would make 150, which
    // is in range, so only the check on the script can refuse them.
    const QString arabic = QString::fromUtf8("\u0661\u0665\u0660");
    QTest::newRow("digits of another script")
        << whole << arabic << keeps << "X : " + arabic + " is not accepted! X takes numbers in the digits 0-9 only";
    const QString persian = QString::fromUtf8("1\u06F5");
    QTest::newRow("a digit of another script inside")
        << whole << persian << keeps << "X : " + persian + " is not accepted! X takes numbers in the digits 0-9 only";
    // The emoji lies beyond U+FFFF and takes two QChars in a QString. The sentence has to quote
    // both, since half of the pair would not be a readable character.
    const QString emoji = QString::fromUtf8("1\U0001F600");
    QTest::newRow("emoji") << whole << emoji << keeps
                           << QString::fromUtf8(
                                  "X : 1\U0001F600 is not accepted! X takes numbers only, not \"\U0001F600\"");
    // U+2212 is the typographic minus. The rule runs from -10 to 10, so -5 itself would fit, as
    // the hyphen-minus row shows; what is refused is the character.
    const QString minus = QString::fromUtf8("\u22125");
    QTest::newRow("minus sign") << signedWhole << minus << keeps
                                << "X : " + minus + " is not accepted! X takes \"-\" as the minus sign, not \"\u2212\"";
    QTest::newRow("hyphen-minus") << signedWhole << "-5" << takes << "";
    // White space before or after a number is no part of it; inside one it is.
    QTest::newRow("space typed after") << whole << "230 " << takes << "";
    QTest::newRow("space typed before") << tenths << " 230.5" << takes << "";
    QTest::newRow("password space after") << password << "0042 " << takes << "";
}

void TestEntryRules::fieldRefusals()
{
    QFETCH(FieldRule, rule);
    QFETCH(QString, text);
    QFETCH(int, holding);
    QFETCH(QString, warning);
    // The enumerator is cast because QCOMPARE needs both sides of one type. The refusal is asked
    // for accepted texts as well: its sentence must then be empty, so the two answers of a rule
    // cannot drift apart unnoticed.
    QCOMPARE(int(rule.holding(text)), holding);
    QCOMPARE(rule.refusal(text).sentence(QStringLiteral("X"), text), warning);
}

void TestEntryRules::registerRefusals_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("warning"); // empty: taken
    const QString ip = " is not accepted! X takes four numbers from 0 to 255 joined by \".\"";
    QTest::newRow("1 whole") << 1 << 1 << QVariant(1440) << "";
    QTest::newRow("1 above") << 1 << 1 << QVariant(65536) << "X : v is out of range! Range : 0~65535";
    QTest::newRow("1 fraction") << 1 << 1 << QVariant(1.5) << "X : v is not accepted! X takes whole numbers only";
    QTest::newRow("1 no number") << 1 << 1 << QVariant("12,5") << "X : v is not accepted! X takes a number";
    // 1.0045 has four decimals, one more than the three this type takes, so it is refused rather
    // than rounded.
    QTest::newRow("14 thousandths") << 14 << 1 << QVariant(1.0045)
                                    << "X : v is not accepted! X takes at most 3 decimals";
    QTest::newRow("0 text") << 0 << 2 << QVariant("Bay") << "";
    // Two characters fit a register, so a count of 2 takes four: "Bay" fits with one to spare, and
    // "Bay 7" has five.
    QTest::newRow("0 long") << 0 << 2 << QVariant("Bay 7") << "X : v is not accepted! X takes at most 4 characters";
    // The NUL is appended as a QChar because a C string literal would end at it and the value
    // would arrive as a plain "B".
    QTest::newRow("0 NUL") << 0 << 2 << QVariant(QString("B") + QChar(0))
                           << "X : v is not accepted! X takes no NUL character";
    QTest::newRow("0 euro") << 0 << 2 << QVariant(QString(QChar(0x20AC)))
                            << QString::fromUtf8(
                                   "X : v is not accepted! X takes Latin-1 characters only, not \"\u20AC\"");
    QTest::newRow("22 address") << 22 << 2 << QVariant("192.168.1.51") << "";
    QTest::newRow("22 empty part") << 22 << 2 << QVariant("192.168.001.") << "X : v" + ip;
    QTest::newRow("22 above 255") << 22 << 2 << QVariant("192.168.1.256") << "X : v" + ip;
    QTest::newRow("22 other script") << 22 << 2 << QVariant(QString::fromUtf8("192.168.1.\u0661")) << "X : v" + ip;
    QTest::newRow("24 form") << 24 << 4 << QVariant("07-18 12:34") << "";
    QTest::newRow("24 one digit") << 24 << 4 << QVariant("7-18 12:34")
                                  << "X : v is not accepted! X takes the form MM-dd HH:mm, two digits a field";
    QTest::newRow("26 letter") << 26 << 2 << QVariant("12:3a")
                               << "X : v is not accepted! X takes the form HH:mm, two digits a field";
    QTest::newRow("34 bits") << 34 << 1 << QVariant("0000000000000101") << "";
    QTest::newRow("34 not binary") << 34 << 1 << QVariant("0102")
                                   << "X : v is not accepted! X takes the digits 0 and 1 only";
    QTest::newRow("34 digit too many") << 34 << 1 << QVariant(QString(17, QLatin1Char('1')))
                                       << "X : v is not accepted! X takes at most 16 digits";
    // Lower-case hex digits are taken here, while the hexCode field rule above refuses 00cd. The
    // two rules differ in this on purpose of the tables, so one cannot stand in for the other.
    QTest::newRow("36 hexCode") << 36 << 2 << QVariant("00cd1234") << "";
    QTest::newRow("36 letter") << 36 << 1 << QVariant("00G1")
                               << "X : v is not accepted! X takes the digits 0-9 and A-F only";
    QTest::newRow("36 digit too many") << 36 << 1 << QVariant("00CD1")
                                       << "X : v is not accepted! X takes at most 4 digits";
    // A text not in its register's form and range is never laid out as another one.
    const QString mdhm = "X : v is not accepted! X takes the form MM-dd HH:mm, two digits a field";
    // The digits alone run 12312359, which would also read as 12-31 23:59. Checking the digit
    // count is therefore not enough; each field must have its two digits in place.
    QTest::newRow("24 one-digit fields") << 24 << 4 << QVariant("1-2-31 23:59") << mdhm;
    // Length and digits match those of 07-18 12:34 exactly, and only the separators sit elsewhere,
    // so their positions have to be checked too.
    QTest::newRow("24 separators moved") << 24 << 4 << QVariant("0718-12 :34") << mdhm;
    QTest::newRow("24 no such date") << 24 << 4 << QVariant("99-99 99:99")
                                     << "X : v is not accepted! X takes a date and time that exist, in the form "
                                        "MM-dd HH:mm";
    // The form carries no year, so 29 February has to be taken, while 02-30 below exists in no
    // year.
    QTest::newRow("24 leap day") << 24 << 4 << QVariant("02-29 00:00") << "";
    QTest::newRow("25 no such day") << 25 << 2 << QVariant("02-30")
                                    << "X : v is not accepted! X takes a date that exists, in the form MM-dd";
    QTest::newRow("26 no separator") << 26 << 2 << QVariant("1231")
                                     << "X : v is not accepted! X takes the form HH:mm, two digits a field";
    QTest::newRow("26 no such time") << 26 << 2 << QVariant("25:61")
                                     << "X : v is not accepted! X takes a time that exists, in the form HH:mm";
    QTest::newRow("26 last minute") << 26 << 2 << QVariant("23:59") << "";
    QTest::newRow("27 day zero") << 27 << 4 << QVariant("00 12:34:56")
                                 << "X : v is not accepted! X takes a day and time that exist, in the form dd "
                                    "HH:mm:ss";
    // Five digits are fewer than the eight that two registers hold, but the second group would
    // have only the "C". A missing whole group is taken, as "00CD" for two registers shows; a
    // broken one is not.
    QTest::newRow("36 short last group") << 36 << 2 << QVariant("12ABC")
                                         << "X : v is not accepted! X takes whole groups of 4 digits, one a register";
    QTest::newRow("36 one short group") << 36 << 1 << QVariant("ABC")
                                        << "X : v is not accepted! X takes whole groups of 4 digits, one a register";
    QTest::newRow("36 fewer groups") << 36 << 2 << QVariant("00CD") << "";
    // Beyond every integer of the register: refused before it is made an integer.
    QTest::newRow("1 beyond any integer")
        << 1 << 2 << QVariant(3.4e38) << "X : v is out of range! Range : 0~2147483647";
    QTest::newRow("1 one word beyond any integer")
        << 1 << 1 << QVariant(-3.4e38f) << "X : v is out of range! Range : 0~65535";
    const QString emojiText = QString::fromUtf8("B\U0001F600");
    QTest::newRow("0 emoji") << 0 << 2 << QVariant(emojiText)
                             << QString::fromUtf8(
                                    "X : v is not accepted! X takes Latin-1 characters only, not \"\U0001F600\"");
    // This type gets another sentence altogether: it does not say what X takes, because no text
    // would do.
    QTest::newRow("29 no encoding") << 29 << 6 << QVariant("x") << "X : v cannot be written to the meter!";
}

void TestEntryRules::registerRefusals()
{
    QFETCH(int, dataType);
    QFETCH(int, count);
    QFETCH(QVariant, value);
    QFETCH(QString, warning);
    // The literal "v" takes the place of the value in every sentence, so the rows need not repeat
    // how a number or a NUL would be printed.
    QCOMPARE(RegisterRule(dataType, count).refusal(value).sentence(QStringLiteral("X"), QStringLiteral("v")), warning);
}

void TestEntryRules::surroundingSpaceLeftOut()
{
    QString text = QStringLiteral(" \t230.0 \n");
    // The text is nine characters long and the position is at its end. Two characters go in front
    // of it, and the trailing two go as well, so it must land on 5, the end of "230.0".
    int pos = 9;
    FieldRule::leaveOutSurroundingSpace(text, pos);
    QCOMPARE(text, QStringLiteral("230.0"));
    QCOMPARE(pos, 5);
    QString inside = QStringLiteral("230 5");
    pos = 2;
    FieldRule::leaveOutSurroundingSpace(inside, pos);
    QCOMPARE(inside, QStringLiteral("230 5"));
    QCOMPARE(pos, 2);
}

// Only what comes in more than one character at once (a paste, a drop) has its surrounding
// space left out: a space typed key by key stays, so that the next digit cannot join the
// digits before it into another number ("230 5" became 2305).
void TestEntryRules::pastedSpaceLeftOut_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("kept");
    QTest::newRow("space typed at the end") << "230"
                                            << "230 " << 4 << "230 ";
    QTest::newRow("digit typed after a space") << "230 "
                                               << "230 5" << 5 << "230 5";
    QTest::newRow("space typed first") << ""
                                       << " " << 1 << " ";
    // The text shrinks from three characters to one, yet one character came in. A rule that looked
    // only at the change in length would misjudge this row.
    QTest::newRow("space typed over a selection") << "100"
                                                  << " " << 1 << " ";
    QTest::newRow("space typed inside") << "2305"
                                        << "230 5" << 4 << "230 5";
    QTest::newRow("pasted over all") << "100.0"
                                     << " 231.5\t" << 7 << "231.5";
    // Typed text and paste are told apart by comparing before and after: "23" became "230.0 ",
    // four characters more, so the last space goes and position 6 has to come back inside the five
    // left.
    QTest::newRow("pasted at the end") << "23"
                                       << "230.0 " << 6 << "230.0";
    QTest::newRow("pasted space inside kept") << ""
                                              << "230 5" << 5 << "230 5";
    // Nothing came in when the 5 was deleted, so the space now at the end stays, as it would after
    // typing it.
    QTest::newRow("deleted") << "230 5"
                             << "230 " << 4 << "230 ";
}

void TestEntryRules::pastedSpaceLeftOut()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, pos);
    QFETCH(QString, kept);
    FieldRule::leaveOutPastedSpace(before, after, pos);
    QCOMPARE(after, kept);
    // The position must stay a valid place in the shortened text, its end included. Its exact
    // value is compared only in surroundingSpaceLeftOut().
    QVERIFY(pos >= 0 && pos <= after.size());
}

QTEST_APPLESS_MAIN(TestEntryRules)
#include "tst_entry_rules.moc"
