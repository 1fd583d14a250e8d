#pragma once

#include <QLabel>

// A label whose size hints are measured once per text and look and then shared by every
// label with the same text, font and look. Laying out a page asks each label for its size
// hints, and a label measures its text anew for each of them (a wrapping caption up to
// five times). The hints are exactly QLabel's: the first label with a text and look
// measures it as QLabel does. Only plain texts are shared; a label with a picture, a
// buddy, rich text or a style sheet measures itself as any QLabel.
class CachedSizeLabel : public QLabel
{
public:
    explicit CachedSizeLabel(QWidget *parent = nullptr);
    explicit CachedSizeLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

    // The hints measured for one text and look.
    struct Hints
    {
        QSize preferred;
        QSize minimum;
        int height = 0;
    };

private:
    // The hints of the label's look, measured by QLabel the first time; width is the width
    // asked of heightForWidth, or -1 for the size hints.
    Hints hints(int width) const;
    bool shareable() const;
};
