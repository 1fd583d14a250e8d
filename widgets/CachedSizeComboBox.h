#pragma once

#include <QComboBox>

// A combo box whose size hints are measured once per font and look and then shared by
// every combo box with the same entries and look. Laying out a page asks each combo box
// for its hints, and each one measures every entry text for each of them; on a page of
// a hundred combo boxes (the alarm table) that cost more than building them. The hints
// are exactly QComboBox's: the first box with a look measures it as QComboBox does. A
// box under a style sheet measures itself.
//
// It draws as QComboBox does, with one palette object for all boxes whose palettes are
// alike. The style keeps the drawn box in a pixmap cache under the palette's identity,
// and every item container of a page holds a palette object of its own (the look it
// passes on), so each box drew its box anew; now the boxes of a page share the pixmap.
class CachedSizeComboBox : public QComboBox
{
public:
    explicit CachedSizeComboBox(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    struct Hints
    {
        QSize preferred;
        QSize minimum;
    };

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Hints hints() const;
};
