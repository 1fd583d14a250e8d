#pragma once

#include <QString>
#include <QVariant>

// The per-value debug lines of one read ("qv.comm.values"), one line per value, written
// as one message. A page read decodes hundreds of registers, and a message costs its
// formatting and a write to stderr of its own: written per block, the lines cost little
// more than the texts of the values. With a message pattern of the user's
// (QT_MESSAGE_PATTERN), which decorates each message, every line is a message of its own,
// so that each line gets the decoration.
class ValueLines
{
public:
    ValueLines();

    // Whether the lines are switched on: when not, nothing is worth preparing for them.
    static bool enabled();

    // One line: head followed by text (the two parts spare the caller a temporary).
    void add(const QString &head, const QString &text = QString());
    // One line: head followed by the value as text, as QVariant::toString gives it.
    void add(const QString &head, const QVariant &value);

    // Appends the value's text to out, as QVariant::toString gives it. Numbers are written
    // without the detour through QVariant and QLocale, which costs a float several times
    // what its digits cost: most values of a page are floats.
    static void appendText(QString &out, const QVariant &value);
    // Writes the lines added since the last write, if there are any.
    void write();

private:
    QString m_text;
    bool m_linePerMessage;
};
