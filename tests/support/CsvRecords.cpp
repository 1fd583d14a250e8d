/*
 * Splits decoded CSV text into records in one pass over a single index. A comma or line end moves
 * the gathered field into the current record, and a line end also moves the record into the
 * result. An inner loop consumes quoted text and leaves the separator to the outer loop. After a
 * failure, the records completed before it remain in the result.
 */
#include "support/CsvRecords.h"

namespace CsvRecords {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool read(const QByteArray &bytes, QVector<QStringList> *records, QString *error)
{
    const QString text = QString::fromLocal8Bit(bytes);
    records->clear();
    QStringList record;
    QString field;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        // Only a quote at the start of a field opens quoting; in ab"c it is an ordinary character.
        if (text.at(i) == QLatin1Char('"') && field.isEmpty()) {
            // A quoted field: up to the quote that is not doubled.
            const int opened = i++;
            bool closed = false;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    // A doubled quote adds one and stays inside the field: "a""b" gives a"b.
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += text.at(i++);
            }
            if (!closed)
                return fail(error, QStringLiteral("the quote at character %1 is never closed").arg(opened));
            const bool endsField = i == n || text.at(i) == QLatin1Char(',') || text.at(i) == QLatin1Char('\n')
                || text.at(i) == QLatin1Char('\r');
            if (!endsField)
                return fail(error, QStringLiteral("character %1 follows a closing quote").arg(i));
            continue;
        }
        const QChar c = text.at(i++);
        if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i < n && text.at(i) == QLatin1Char('\n'))
                ++i;
            record << field;
            field.clear();
            *records << record;
            record.clear();
        } else {
            field += c;
        }
    }
    // A last record without its line end.
    if (!field.isEmpty() || !record.isEmpty()) {
        // Text ending in "a," still owes an empty second field, which the non-empty record
        // reveals.
        record << field;
        *records << record;
    }
    return true;
}

} // namespace CsvRecords
