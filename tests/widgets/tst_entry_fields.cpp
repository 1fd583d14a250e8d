// The setting fields that take numbers, as a user in any locale types into them: the spin
// box shows and takes back its own text, a space typed inside a number stays and is
// refused, a box marked not read is no entry of the user's, and a search for the spin box
// class finds that class only.
#include "entry/EntryRefusal.h"
#include "widgets/CachedSizeSpinBox.h"
#include "widgets/EntrySpinBox.h"
#include "widgets/NumberEntryValidator.h"
#include "widgets/RealDoubleValidator.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <memory>

class TestEntryFields : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void spinBoxShowsAndTakesItsOwnText_data();
    void spinBoxShowsAndTakesItsOwnText();
    void spinBoxKeepsDigitsOfAnotherScript();
    void spaceTypedInsideANumberStays_data();
    void spaceTypedInsideANumberStays();
    void spaceTypedAroundASpinBoxNumberLeftOutOnLeaving();
    void spinBoxMarkedNotReadIsTaken();
    void spinBoxSearchFindsItsOwnClass();
};

namespace {

// Types text key by key as a keyboard gives it, a character beyond ASCII too.
void typeKeys(QWidget *editor, const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80 && c.unicode() >= 0x20) {
            QTest::keyClick(editor, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
}

class SpinText : public EntrySpinBox
{
public:
    using EntrySpinBox::lineEdit;
};

} // namespace

void TestEntryFields::cleanup() { QLocale::setDefault(QLocale::c()); }

void TestEntryFields::spinBoxShowsAndTakesItsOwnText_data()
{
    QTest::addColumn<QString>("locale");
    for (const char *name : {"ar_EG", "fa_IR", "bn_BD", "mr_IN", "ne_NP", "sv_SE", "nb_NO", "fi_FI", "de_DE", "C"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Whatever the computer's language, the box shows its value in the digits 0-9 with "-" as
// the minus sign, takes that text back as the value, and shows a stepped value the same way.
void TestEntryFields::spinBoxShowsAndTakesItsOwnText()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    SpinText spin;
    spin.setRange(-50, 50);
    spin.setValue(-15);
    QCOMPARE(spin.text(), QStringLiteral("-15"));
    QVERIFY(spin.holdsTakenText());
    QVERIFY(spin.rule().refusal(spin.enteredText()).taken());
    QTest::keyClick(&spin, Qt::Key_Up);
    QCOMPARE(spin.value(), -14);
    QCOMPARE(spin.text(), QStringLiteral("-14"));
    QVERIFY(spin.holdsTakenText());
    spin.setValue(1234 % 51);
    QCOMPARE(spin.text(), QString::number(1234 % 51));
    QVERIFY(spin.holdsTakenText());
}

// Digits of another script typed on a keyboard of that script stay as typed, and the box
// says why it does not take them.
void TestEntryFields::spinBoxKeepsDigitsOfAnotherScript()
{
    QLocale::setDefault(QLocale(QStringLiteral("ar_EG")));
    SpinText spin;
    spin.setRange(1, 30);
    spin.setValue(15);
    spin.lineEdit()->selectAll();
    const QString typed = QString::fromUtf8("\u0661\u0666");
    typeKeys(&spin, typed);
    QCOMPARE(spin.text(), typed);
    QVERIFY(!spin.holdsTakenText());
    QCOMPARE(spin.rule().refusal(spin.enteredText()).sentence(QStringLiteral("X"), spin.enteredText()),
             "X : " + typed + " is not accepted! X takes numbers in the digits 0-9 only");
    QCOMPARE(spin.value(), 15);
}

void TestEntryFields::spaceTypedInsideANumberStays_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("whole number line edit") << "whole"
                                            << "1 50";
    QTest::newRow("decimal line edit") << "decimal"
                                       << "230 5";
    QTest::newRow("table range line edit") << "table"
                                           << "230 5";
    QTest::newRow("spin box") << "spin"
                              << "2 4";
}

// Typed key by key, "230 5" stays "230 5": the space just typed is no surrounding space to
// leave out, and the next digit must not join the digits before it into 2305.
void TestEntryFields::spaceTypedInsideANumberStays()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    const QString reason = QStringLiteral(" is not accepted! X takes a number without spaces in it");
    if (field == QLatin1String("spin")) {
        SpinText spin;
        spin.setRange(1, 247);
        spin.setValue(1);
        spin.lineEdit()->selectAll();
        typeKeys(&spin, typed);
        QCOMPARE(spin.text(), typed);
        QVERIFY(!spin.holdsTakenText());
        QCOMPARE(spin.rule().refusal(spin.enteredText()).sentence(QStringLiteral("X"), spin.text()),
                 "X : " + typed + reason);
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&spin, &focusOut);
        QCOMPARE(spin.text(), typed);
        return;
    }
    QLineEdit edit;
    if (field == QLatin1String("whole"))
        edit.setValidator(new WholeNumberValidator(1, 50000, &edit));
    else if (field == QLatin1String("decimal"))
        edit.setValidator(new DecimalNumberValidator(50.0, 400.0, 1, &edit));
    else
        edit.setValidator(new RealDoubleValidator(0.0, 1000.0, 1, &edit));
    typeKeys(&edit, typed);
    QCOMPARE(edit.text(), typed);
    QVERIFY(!edit.hasAcceptableInput());
    FieldRule rule;
    QVERIFY(NumberEntry::ruleOf(edit.validator(), rule));
    QCOMPARE(rule.refusal(edit.text()).sentence(QStringLiteral("X"), edit.text()), "X : " + typed + reason);
    // A paste still leaves out the space around its number.
    edit.clear();
    QGuiApplication::clipboard()->setText(QStringLiteral(" 230.0\t"));
    edit.paste();
    QCOMPARE(edit.text(), QStringLiteral("230.0"));
}

// A space typed before or after the number is no part of it: leaving the box takes the number.
void TestEntryFields::spaceTypedAroundASpinBoxNumberLeftOutOnLeaving()
{
    SpinText spin;
    spin.setRange(1, 247);
    spin.setValue(1);
    spin.lineEdit()->selectAll();
    typeKeys(&spin, QStringLiteral("24 "));
    QCOMPARE(spin.text(), QStringLiteral("24 "));
    QVERIFY(spin.holdsTakenText());
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&spin, &focusOut);
    QCOMPARE(spin.value(), 24);
    QCOMPARE(spin.text(), QStringLiteral("24"));
}

// A box the page marks as not read shows a blank at its minimum: that text is the
// program's, not an entry of the user's, and never stands in the way of an update.
void TestEntryFields::spinBoxMarkedNotReadIsTaken()
{
    SpinText spin;
    spin.setRange(1, 100);
    spin.setSpecialValueText(QStringLiteral(" "));
    spin.setValue(spin.minimum());
    QCOMPARE(spin.text(), QStringLiteral(" "));
    QVERIFY(spin.holdsTakenText());
    // Once the user types into it, what is typed is judged.
    spin.lineEdit()->selectAll();
    typeKeys(&spin, QStringLiteral("1x"));
    QVERIFY(!spin.holdsTakenText());
}

// Update looks for the setting spin boxes by their class: a plain spin box (a log page's
// start number) is none of them.
void TestEntryFields::spinBoxSearchFindsItsOwnClass()
{
    QWidget page;
    auto *plain = new QSpinBox(&page);
    auto *cached = new CachedSizeSpinBox(&page);
    auto *entry = new EntrySpinBox(&page);
    QCOMPARE(page.findChildren<EntrySpinBox *>(), QList<EntrySpinBox *>{entry});
    QCOMPARE(page.findChildren<CachedSizeSpinBox *>().size(), 2);
    QVERIFY(page.findChildren<CachedSizeSpinBox *>().contains(cached));
    QCOMPARE(page.findChildren<QSpinBox *>().size(), 3);
    Q_UNUSED(plain);
    QCOMPARE(QString::fromLatin1(entry->metaObject()->className()), QStringLiteral("EntrySpinBox"));
}

QTEST_MAIN(TestEntryFields)
#include "tst_entry_fields.moc"
