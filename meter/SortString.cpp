#include "meter/SortString.h"

namespace {

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

const QString comPrefix = QStringLiteral("Com");

// The first two whole numbers of a key, in order of appearance; a missing one counts 0.
// A run too long for 64 bits counts as 0 too; the text tie-break keeps such keys apart.
void firstTwoNumbers(const QString &key, qlonglong &first, qlonglong &second)
{
    qlonglong numbers[2] = {0, 0};
    int found = 0;
    int i = 0;
    while (i < key.size() && found < 2) {
        if (!isAsciiDigit(key.at(i))) {
            ++i;
            continue;
        }
        int j = i;
        while (j < key.size() && isAsciiDigit(key.at(j)))
            ++j;
        bool ok = false;
        const qlonglong n = key.mid(i, j - i).toLongLong(&ok);
        numbers[found++] = ok ? n : 0;
        i = j;
    }
    first = numbers[0];
    second = numbers[1];
}

// The number after the last "." (the whole key without a "."); 0 when not a number.
qlonglong lastPart(const QString &key)
{
    const int dot = key.lastIndexOf(QLatin1Char('.'));
    bool ok = false;
    const qlonglong n = key.mid(dot + 1).toLongLong(&ok);
    return ok ? n : 0;
}

// Device keys travel in queued signal arguments; register the types before main runs.
struct RegisterSortStringTypes
{
    RegisterSortStringTypes()
    {
        qRegisterMetaType<SortString>("SortString");
        qRegisterMetaType<QVector<SortString>>("QVector<SortString>");
    }
} registerSortStringTypes;

} // namespace

bool SortString::operator<(const SortString &other) const
{
    const QString &a = *this;
    const QString &b = other;
    const bool aCom = a.startsWith(comPrefix);
    const bool bCom = b.startsWith(comPrefix);

    // Serial meters come before network meters.
    if (aCom != bCom)
        return aCom;

    if (aCom) {
        qlonglong a1, a2, b1, b2;
        firstTwoNumbers(a, a1, a2);
        firstTwoNumbers(b, b1, b2);
        if (a1 != b1)
            return a1 > b1;
        if (a2 != b2)
            return a2 > b2;
    } else {
        const qlonglong na = lastPart(a);
        const qlonglong nb = lastPart(b);
        if (na != nb)
            return na < nb;
    }
    // Keys equal so far stay distinct by their whole text.
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}
