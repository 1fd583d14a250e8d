#pragma once

#include "entry/EntryRefusal.h"

#include <QString>

// What one setting's field takes: a whole number or a number of a fixed number of
// decimals within a range, or a fixed count of digits of a set (a password, a hexadecimal
// code). The field's validator asks it whether a text is taken, the update asks it why
// one is refused; both get one answer.
class FieldRule
{
public:
    enum Kind { WholeNumber, DecimalNumber, Digits };

    static FieldRule wholeNumber(double bottom, double top);
    static FieldRule decimalNumber(double bottom, double top, int decimals);
    // count characters, each one of digitSet; shownSet names them in a refusal ("0-9").
    static FieldRule digits(int count, const QString &digitSet, const QString &shownSet);

    // How the field holds a text: Takes it (it can be written) or Keeps it (the update
    // refuses it with its reason). No key is ever dropped, a letter in a number neither:
    // a dropped key joins the keys around it into a number the user never typed ("1x5"
    // became 15), and even a first key dropped does ("x15" became 15), since the field
    // cannot know what is typed after it. One rule for every field: what is typed stands.
    enum Holding { Takes, Keeps };
    Holding holding(const QString &text) const;

    // Why the field does not take text, or Taken. White space before or after the text is
    // no part of it; inside it is refused.
    EntryRefusal refusal(const QString &text) const;

    // A pasted text's white space before and after it is left out, so "230.0 " copied from
    // a table is the number 230.0; pos, the cursor, stays within the text.
    static void leaveOutSurroundingSpace(QString &text, int &pos);
    // The same for text that came from before at once, more than one character put in (a
    // paste, a drop). A key typed puts in one and is kept as typed, a space too: left out,
    // the space just typed after "230" would let the next digit make 2305 of "230 5".
    static void leaveOutPastedSpace(const QString &before, QString &text, int &pos);
    // Whether text came from before with more than one character put in at once.
    static bool cameAtOnce(const QString &before, const QString &text);

    Kind kind() const { return ruleKind; }
    int decimals() const { return ruleKind == DecimalNumber ? places : 0; }

private:
    Kind ruleKind = WholeNumber;
    double bottom = 0.0;
    double top = 0.0;
    int places = 0; // decimals, or the digit count of a Digits rule
    QString digitSet;
    QString shownSet;
};
