#include "entry/FieldRule.h"

#include "entry/NumberText.h"

FieldRule FieldRule::wholeNumber(double bottom, double top)
{
    FieldRule r;
    r.ruleKind = WholeNumber;
    r.bottom = bottom;
    r.top = top;
    return r;
}

FieldRule FieldRule::decimalNumber(double bottom, double top, int decimals)
{
    FieldRule r = wholeNumber(bottom, top);
    r.ruleKind = DecimalNumber;
    r.places = qMax(0, decimals);
    return r;
}

FieldRule FieldRule::digits(int count, const QString &digitSet, const QString &shownSet)
{
    FieldRule r;
    r.ruleKind = Digits;
    r.places = qMax(0, count);
    r.digitSet = digitSet;
    r.shownSet = shownSet;
    return r;
}

FieldRule::Holding FieldRule::holding(const QString &text) const { return refusal(text).taken() ? Takes : Keeps; }

EntryRefusal FieldRule::refusal(const QString &text) const
{
    if (ruleKind == Digits) {
        for (const QChar c : text) {
            if (!digitSet.contains(c))
                return EntryRefusal::withForm(EntryRefusal::NotDigit, shownSet);
        }
        if (text.size() != places)
            return EntryRefusal::of(EntryRefusal::DigitCount, places);
        return EntryRefusal();
    }
    const int d = decimals();
    return NumberText::judge(text, bottom, top, d, NumberText::rangeText(bottom, top, d));
}

void FieldRule::leaveOutSurroundingSpace(QString &text, int &pos)
{
    int lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    int end = text.size();
    while (end > lead && text.at(end - 1).isSpace())
        --end;
    if (lead == 0 && end == text.size())
        return;
    text = text.mid(lead, end - lead);
    pos = qBound(0, pos - lead, text.size());
}
