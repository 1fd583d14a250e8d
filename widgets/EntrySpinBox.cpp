#include "widgets/EntrySpinBox.h"

#include <QKeyEvent>
#include <QLineEdit>

EntrySpinBox::EntrySpinBox(QWidget *parent) : CachedSizeSpinBox(parent) {}

FieldRule EntrySpinBox::rule() const { return FieldRule::wholeNumber(minimum(), maximum()); }

QString EntrySpinBox::core(const QString &text) const
{
    QString s = text;
    if (!prefix().isEmpty() && s.startsWith(prefix()))
        s.remove(0, prefix().size());
    if (!suffix().isEmpty() && s.endsWith(suffix()))
        s.chop(suffix().size());
    return s.trimmed();
}

QString EntrySpinBox::enteredText() const { return core(lineEdit()->text()); }

bool EntrySpinBox::holdsTakenText() const { return rule().holding(enteredText()) == FieldRule::Takes; }

QValidator::State EntrySpinBox::validate(QString &input, int &pos) const
{
    // Never Invalid, a letter neither: the line edit drops a key it is told is invalid.
    const QString entered = core(input);
    if (!entered.isEmpty() && rule().holding(entered) == FieldRule::Takes)
        return QSpinBox::validate(input, pos);
    return QValidator::Intermediate;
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
