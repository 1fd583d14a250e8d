#include "widgets/EntrySpinBox.h"

#include "entry/FieldNumbers.h"

#include <QKeyEvent>
#include <QLineEdit>

EntrySpinBox::EntrySpinBox(QWidget *parent) : CachedSizeSpinBox(parent) { setLocale(FieldNumbers::locale()); }

FieldRule EntrySpinBox::rule() const { return FieldRule::wholeNumber(minimum(), maximum()); }

QString EntrySpinBox::core(const QString &text) const
{
    QString s = text;
    if (!prefix().isEmpty() && s.startsWith(prefix()))
        s.remove(0, prefix().size());
    if (!suffix().isEmpty() && s.endsWith(suffix()))
        s.chop(suffix().size());
    return s;
}

QString EntrySpinBox::ownText() const
{
    if (!specialValueText().isEmpty() && value() == minimum())
        return specialValueText();
    return prefix() + textFromValue(value()) + suffix();
}

QString EntrySpinBox::enteredText() const { return core(lineEdit()->text()).trimmed(); }

bool EntrySpinBox::holdsTakenText() const
{
    return lineEdit()->text() == ownText() || rule().holding(enteredText()) == FieldRule::Takes;
}

QValidator::State EntrySpinBox::validate(QString &input, int &pos) const
{
    const bool atOnce = FieldRule::cameAtOnce(seen, input);
    seen = input;
    // Never Invalid, a letter neither: the line edit drops a key it is told is invalid.
    const QString entered = core(input);
    if (entered.trimmed().isEmpty() || rule().holding(entered) != FieldRule::Takes)
        return QValidator::Intermediate;
    // QSpinBox strips the space around the number at once: a space just typed after "2"
    // would be gone before the "4" that follows it. It stays until the box is left.
    if (!atOnce && entered != entered.trimmed())
        return QValidator::Intermediate;
    const QValidator::State state = QSpinBox::validate(input, pos);
    seen = input;
    return state;
}

void EntrySpinBox::fixup(QString &input) const
{
    // Leaving the box: the space around the number is no part of it.
    CachedSizeSpinBox::fixup(input);
    const QString entered = core(input);
    if (entered != entered.trimmed())
        input = prefix() + entered.trimmed() + suffix();
}

template <typename Handler>
void EntrySpinBox::keepingText(Handler handler)
{
    const QString typed = lineEdit()->text();
    const bool keep = !holdsTakenText() && !enteredText().isEmpty();
    handler();
    if (keep && lineEdit()->text() != typed)
        lineEdit()->setText(typed);
}

void EntrySpinBox::focusOutEvent(QFocusEvent *event)
{
    keepingText([&]() { CachedSizeSpinBox::focusOutEvent(event); });
}

void EntrySpinBox::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter end the entry as leaving the box does; every other key edits it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        keepingText([&]() { CachedSizeSpinBox::keyPressEvent(event); });
    else
        CachedSizeSpinBox::keyPressEvent(event);
}
