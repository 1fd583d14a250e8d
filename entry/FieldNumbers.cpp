#include "entry/FieldNumbers.h"

namespace FieldNumbers {

QLocale locale()
{
    static const QLocale fields = []() {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return c;
    }();
    return fields;
}

QString wholeText(qint64 value) { return locale().toString(value); }

QString fixedText(double value, int decimals) { return locale().toString(value, 'f', qMax(0, decimals)); }

QString dateTimeText(const QDateTime &dateTime, const QString &format) { return locale().toString(dateTime, format); }

int wholeNumber(const QString &text, bool *ok) { return locale().toInt(text.trimmed(), ok); }

double decimalNumber(const QString &text, bool *ok) { return locale().toDouble(text.trimmed(), ok); }

} // namespace FieldNumbers
