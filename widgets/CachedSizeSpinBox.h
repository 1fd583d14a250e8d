#pragma once

#include <QSpinBox>

// A spin box whose size hints are measured once per font and look and then shared by
// every spin box with the same range and look. Laying out a page asks each spin box for
// its hints, and each one formats its least and greatest value and measures both texts,
// which on a page of hundreds costs more than the boxes themselves. The hints are exactly
// QSpinBox's: the first box with a look measures it as QSpinBox does. A box under a style
// sheet, or showing another base than decimal, measures itself.
class CachedSizeSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit CachedSizeSpinBox(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    struct Hints
    {
        QSize preferred;
        QSize minimum;
    };

private:
    bool shareable() const;
    Hints hints() const;
};
