#pragma once

#include "entry/FieldRule.h"
#include "widgets/CachedSizeSpinBox.h"

// A setting's spin box that keeps what the user typed. QSpinBox drops the key that takes
// its text past the maximum, so "1500" in a box of 0~1440 became 150 and was written;
// and on leaving the box it puts the last value back over a text it does not take. This
// box keeps every key typed (a letter too), shows a text its rule (a whole number from its
// minimum to its maximum) does not take until the user changes it, and the update refuses
// it with its reason.
class EntrySpinBox : public CachedSizeSpinBox
{
public:
    explicit EntrySpinBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;

    FieldRule rule() const;
    // The text as it stands, without prefix and suffix.
    QString enteredText() const;
    // True while the text is one the box takes.
    bool holdsTakenText() const;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString core(const QString &text) const;
    // Runs a handler of QSpinBox, then puts a text it does not take back as it stood.
    template <typename Handler>
    void keepingText(Handler handler);
};
