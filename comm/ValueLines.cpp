#include "comm/ValueLines.h"

#include "comm/CommLogging.h"

#include <QtGlobal>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// The shortest text that reads back as d, laid out as QString::number(d, 'g',
// QLocale::FloatingPointShortest) lays it out: decimal form, or exponent form with a
// sign and at least two exponent digits where that is shorter. d is finite and not zero.
void appendShortest(QString &out, double d)
{
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific);
    // "-d.ddde+XX": the significant digits without the point, and the exponent.
    const char *p = buffer;
    if (*p == '-') {
        out += QLatin1Char('-');
        ++p;
    }
    char digits[32];
    int length = 0;
    while (p < r.ptr && *p != 'e') {
        if (*p != '.')
            digits[length++] = *p;
        ++p;
    }
    // The buffer holds no terminating zero: the exponent is read up to the text's end.
    int exponent = 0;
    if (p < r.ptr) {
        const char *e = p + 1;
        if (e < r.ptr && *e == '+')
            ++e;
        std::from_chars(e, r.ptr, exponent);
    }
    const int decpt = exponent + 1; // digits before the decimal point
    int cutoff = length + 4 + (decpt > 100 ? 2 : 1);
    if (length > decpt)
        ++cutoff;
    if (decpt != length && (decpt <= -4 || (decpt > 0 && decpt > cutoff))) {
        out += QLatin1Char(digits[0]);
        if (length > 1) {
            out += QLatin1Char('.');
            out += QLatin1String(digits + 1, length - 1);
        }
        const int shown = std::abs(exponent);
        out += QLatin1String(exponent < 0 ? "e-" : "e+");
        if (shown < 10)
            out += QLatin1Char('0');
        out += QString::number(shown);
    } else if (decpt <= 0) {
        out += QLatin1String("0.");
        for (int i = 0; i < -decpt; ++i)
            out += QLatin1Char('0');
        out += QLatin1String(digits, length);
    } else if (decpt < length) {
        out += QLatin1String(digits, decpt);
        out += QLatin1Char('.');
        out += QLatin1String(digits + decpt, length - decpt);
    } else {
        out += QLatin1String(digits, length);
        for (int i = length; i < decpt; ++i)
            out += QLatin1Char('0');
    }
}

} // namespace

ValueLines::ValueLines() : m_linePerMessage(qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN")) {}

bool ValueLines::enabled() { return lcCommValues().isDebugEnabled(); }

void ValueLines::add(const QString &head, const QString &text)
{
    if (m_linePerMessage) {
        qCDebug(lcCommValues).noquote().nospace() << head << text;
        return;
    }
    if (!m_text.isEmpty())
        m_text += QLatin1Char('\n');
    m_text += head;
    m_text += text;
}

void ValueLines::add(const QString &head, const QVariant &value)
{
    if (m_linePerMessage) {
        QString text;
        appendText(text, value);
        add(head, text);
        return;
    }
    if (!m_text.isEmpty())
        m_text += QLatin1Char('\n');
    m_text += head;
    appendText(m_text, value);
}

void ValueLines::appendText(QString &out, const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
        out += QString::number(value.toInt());
        return;
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        // Zero (of either sign), infinities and NaN as Qt writes them.
        if (d != 0.0 && std::isfinite(d)) {
            appendShortest(out, d);
            return;
        }
        break;
    }
    default:
        break;
    }
    out += value.toString();
}

void ValueLines::write()
{
    if (m_text.isEmpty())
        return;
    qCDebug(lcCommValues).noquote() << m_text;
    m_text.resize(0); // keeps the capacity for the next block
}
