#include "widgets/IpAddressEdit.h"

#include <QKeyEvent>
#include <QStringList>
#include <QToolTip>

const char *const IpAddressEdit::inputMaskText = "999.999.999.999;_";

namespace {

const QChar blank = QLatin1Char('_');

bool isTypedText(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isPrint())
            return false;
    }
    return true;
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The position after the last digit the field shows (0 when it shows none).
int afterLastDigit(const QString &shown)
{
    int end = shown.size();
    while (end > 0 && !isAsciiDigit(shown.at(end - 1)))
        --end;
    return end;
}

} // namespace

IpAddressEdit::IpAddressEdit(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QLatin1String(inputMaskText));
    connect(this, &QLineEdit::textChanged, this, [this] { emit addressChanged(addressText()); });
}

QString IpAddressEdit::addressText() const
{
    if (inputMask().isEmpty())
        return text();
    QStringList groups = displayText().split(QLatin1Char('.'));
    for (QString &group : groups) {
        int first = 0;
        while (first < group.size() && group.at(first) == blank)
            ++first;
        int end = group.size();
        while (end > first && group.at(end - 1) == blank)
            --end;
        group = group.mid(first, end - first);
    }
    return groups.join(QLatin1Char('.'));
}

QString IpAddressEdit::droppedKeyReason(const QString &key)
{
    if (key.size() == 1 && (isAsciiDigit(key.at(0)) || key.at(0) == QLatin1Char('.')))
        return QStringLiteral("The address has no place after its fourth number: select it to type a new one");
    return QStringLiteral("An IP address takes the digits 0-9 and \".\" only, not \"") + key + QLatin1Char('"');
}

bool IpAddressEdit::hasNoPlaceAfterCursor() const { return cursorPosition() >= displayText().size(); }

void IpAddressEdit::keyPressEvent(QKeyEvent *event)
{
    const QString key = event->text();
    if (inputMask().isEmpty() || isReadOnly() || !isTypedText(key)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!hasSelectedText() && hasNoPlaceAfterCursor()) {
        // At the end of the field a key goes after the last digit typed, as in a plain
        // field; after a full address a digit has no place in it and begins a new one.
        const int end = afterLastDigit(displayText());
        if (end < displayText().size()) {
            setCursorPosition(end);
        } else if (key.size() == 1 && isAsciiDigit(key.at(0))) {
            clear();
            setCursorPosition(0);
        }
    }
    const QString shownBefore = displayText();
    const int cursorBefore = cursorPosition();
    QLineEdit::keyPressEvent(event);
    // A "." typed just after a group's dot is that dot, which Qt's mask already passed.
    const bool dotAlreadyThere = key == QLatin1String(".") && cursorBefore > 0
        && shownBefore.at(cursorBefore - 1) == QLatin1Char('.');
    if (!dotAlreadyThere && displayText() == shownBefore && cursorPosition() == cursorBefore) {
        // The mask took nothing: say why, where the user looks.
        QToolTip::showText(mapToGlobal(QPoint(0, height())), droppedKeyReason(key), this);
        emit droppedKey(key);
    }
}
