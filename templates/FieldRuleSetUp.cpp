#include "templates/FieldRuleSetUp.h"
#include "entry/FieldRule.h"
#include "widgets/NumberEntryValidator.h"
#include "widgets/TextAdvance.h"
#include "widgets/TextFit.h"

#include <QLineEdit>
#include <QRegExp>
#include <QStringList>
#include <QStyle>

namespace FieldRuleSetUp {

// A field keeps what is typed, also a text its setting does not take; the longest of them
// a user types by mistake is one digit past the maximum ("300" in a box of 1~30). The field
// is made wide enough to show such a text whole, n + 1 of the widest of its digits, so
// that the user reads what the update refuses rather than its end scrolled ("00").
// An empty maximum (a bound given as a JSON number) keeps the drawn width alone.
QString oneDigitPast(const QWidget *field, const QString &max, const QString &digits)
{
    if (max.isEmpty())
        return QString();
    QChar widest = QLatin1Char('0');
    for (const QChar c : digits) {
        if (TextAdvance::advance(field->font(), QString(c)) > TextAdvance::advance(field->font(), QString(widest)))
            widest = c;
    }
    return QString(max.length() + 1, widest);
}

const char decimalDigits[] = "0123456789";
const char hexDigits[] = "0123456789ABCDEF";

void applyLineEditRange(QLineEdit *edit, QWidget *container, const QString &which, const QString &min,
                        const QString &max)
{
    const bool hex = which == QLatin1String("hexRange");
    if (which == QLatin1String("range")) {
        // Keeps every key of a number typed: what does not fit is refused at the update.
        edit->setValidator(new WholeNumberValidator(min.toInt(nullptr, 10), max.toInt(nullptr, 10), container));
    } else if (which == QLatin1String("floatRange")) {
        const int decimals = min.length() - min.indexOf(QLatin1Char('.')) - 1;
        edit->setValidator(new DecimalNumberValidator(min.toDouble(), max.toDouble(), decimals, container));
    } else {
        const QString digit = hex ? QStringLiteral("[0-9A-F]") : QStringLiteral("[0-9]");
        const QRegExp pattern(digit.repeated(min.length()), Qt::CaseSensitive);
        // A digit past the count is kept and refused at the update, never cut off.
        const FieldRule rule = hex
            ? FieldRule::digits(min.length(), QLatin1String(hexDigits), QStringLiteral("0-9 and A-F"))
            : FieldRule::digits(min.length(), QLatin1String(decimalDigits), QStringLiteral("0-9"));
        edit->setValidator(new DigitsValidator(rule, pattern, container));
        // The meter's password is edited but never shown in the clear.
        if (which == QLatin1String("passwordRange"))
            edit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    }
    edit->setFixedSize(8 * max.length() + 10, 25);
    // Wide enough for either bound and a digit past the maximum, and for a password as
    // the bullets it shows.
    QStringList shown{min, max, oneDigitPast(edit, max, QLatin1String(hex ? hexDigits : decimalDigits))};
    if (edit->echoMode() != QLineEdit::Normal) {
        const QChar bullet(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
        shown = QStringList{QString(min.length(), bullet), QString(max.length() + 1, bullet)};
    }
    fixWidthShowing(edit, 8 * max.length() + 10, shown);
}

} // namespace FieldRuleSetUp
