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

EntryRefusal FieldRule::refusal(const QString &typed) const
{
    if (ruleKind == Digits) {
        const QString text = typed.trimmed();
        for (const QChar c : text) {
            if (!digitSet.contains(c))
                return EntryRefusal::withForm(EntryRefusal::NotDigit, shownSet);
        }
        if (text.size() != places)
            return EntryRefusal::of(EntryRefusal::DigitCount, places);
        return EntryRefusal();
    }
    const int d = decimals();
    return NumberText::judge(typed, bottom, top, d, NumberText::rangeText(bottom, top, d));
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

bool FieldRule::cameAtOnce(const QString &before, const QString &text)
{
    // What changed: the part of text between what it shares with before at its start and
    // at its end.
    const int shortest = qMin(before.size(), text.size());
    int head = 0;
    while (head < shortest && before.at(head) == text.at(head))
        ++head;
    int tail = 0;
    while (tail < shortest - head && before.at(before.size() - 1 - tail) == text.at(text.size() - 1 - tail))
        ++tail;
    return text.size() - head - tail > 1;
}

void FieldRule::leaveOutPastedSpace(const QString &before, QString &text, int &pos)
{
    if (cameAtOnce(before, text))
        leaveOutSurroundingSpace(text, pos);
}
