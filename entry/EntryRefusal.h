#pragma once

#include <QString>

// Why a field or a register does not take a value, or that it does (Taken). The field
// rule, the register rule and the update's warning all speak through this one record, so
// the warning always gives the reason the rule found, never one guessed again from the
// text.
struct EntryRefusal
{
    enum Reason {
        Taken,
        NotANumber,         // no number at all (empty, a lone sign, "1-5")
        NotNumberKey,       // a character that belongs to no number, a letter or a unit (character)
        OtherScriptDigit,   // a digit of another script than 0-9 (an Arabic-Indic one)
        MinusSign,          // a minus sign other than "-" (character: U+2212)
        SpaceInside,        // white space inside a number
        WholeNumbersOnly,   // a "." or "," in a setting of whole numbers
        ThousandsSeparator, // "1,000": a "," between groups of three digits in a whole number
        CommaForPoint,      // a "," where the decimal point "." belongs
        ExponentForm,       // "1e2": the exponent form is not taken
        TooManyDecimals,    // more decimals than the setting or register holds
        OutOfRange,         // a number outside the range (rangeText)
        DigitCount,         // not exactly count digits (a password, a fixed hexadecimal field)
        NotDigit,           // a character that is no digit of the field (digitsText)
        TooManyDigits,      // more digits than the register holds (count)
        PartGroup,          // a group of fewer than 4 hexadecimal digits, one group a register
        TooLong,            // a text of more characters than the register holds (count)
        NotLatin1,          // a character outside Latin-1 (character)
        NulCharacter,       // a NUL character in a text
        IpAddress,          // not four numbers 0 to 255 in ASCII digits, joined by "."
        DateTimeForm,       // not the date or time form of the register (formText)
        NoSuchDateTime,     // the form, but a month, day, hour, minute or second that is none (formText)
        NoEncoding          // a data type without an encoding: nothing can be written
    };

    Reason reason = Taken;
    int count = 0;
    QString character; // one character whole, a pair of surrogates too
    QString rangeText; // "min~max" for OutOfRange
    QString formText;  // the digits (NotDigit) or the date and time form (DateTimeForm)

    bool taken() const { return reason == Taken; }

    static EntryRefusal of(Reason reason, int count = 0);
    static EntryRefusal outOfRange(const QString &rangeText);
    static EntryRefusal withCharacter(Reason reason, const QString &character);
    static EntryRefusal withForm(Reason reason, const QString &form, int count = 0);

    // The warning the user reads: the setting's caption, the text as it stands in the
    // field, and why. "CT1 : 100.5 is not accepted! CT1 takes whole numbers only",
    // "Modbus TCP Port : 70000 is out of range! Range : 1~65535".
    QString sentence(const QString &caption, const QString &shown) const;
    // The warning for a field whose text is never shown (the meter's password): the
    // caption and why, without the text.
    QString hiddenSentence(const QString &caption) const;

private:
    // head, then why: "<head> is not accepted! <caption> takes ...".
    QString phrased(const QString &caption, const QString &head) const;
};
