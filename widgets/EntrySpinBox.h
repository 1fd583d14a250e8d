#pragma once

#include "entry/FieldRule.h"
#include "widgets/CachedSizeSpinBox.h"

// A setting's spin box that keeps what the user typed. QSpinBox drops the key that takes
// its text past the maximum, so "1500" in a box of 0~1440 became 150 and was written;
// on leaving the box it puts the last value back over a text it does not take; and it
// strips a space at every key, so "2 4" typed became 24. This box keeps every key typed (a
// letter, a space too), shows a text its rule (a whole number from its minimum to its
// maximum) does not take until the user changes it, and the update refuses it with its
// reason. A space before or after the number is left out when the box is left.
//
// It shows its value as every number field does (entry/FieldNumbers), whatever the
// computer's language, so the text it writes itself is always one it takes.
class EntrySpinBox : public CachedSizeSpinBox
{
    Q_OBJECT

public:
    explicit EntrySpinBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

    FieldRule rule() const;
    // The text as it stands, without prefix and suffix.
    QString enteredText() const;
    // True while the text is one the box takes: the text it shows for its value (the blank
    // of a box marked not read too), or one the user typed that its rule takes.
    bool holdsTakenText() const;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The text without prefix and suffix, its white space kept.
    QString core(const QString &text) const;
    // What the box shows for its value.
    QString ownText() const;
    // Runs a handler of QSpinBox, then puts a text it does not take back as it stood.
    template <typename Handler>
    void keepingText(Handler handler);

    // The text as validate last saw it, by which a paste is told from a key typed.
    mutable QString seen;
};
