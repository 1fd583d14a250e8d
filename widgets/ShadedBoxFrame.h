#pragma once

#include <QFrame>

// A QFrame that draws a shaded box (shape Box, shadow Raised or Sunken, lines of two
// pixels or more, no mid line) with the pixels the style's lines give it, as filled
// rectangles. The raster engine draws a line pixel by pixel but fills a rectangle a row
// at a time; the frames of a page run across the whole page area, and drawing their
// lines was a large part of drawing a setting page. Any other frame, any style but
// Fusion, and a screen of another pixel ratio are drawn by QFrame.
class ShadedBoxFrame : public QFrame
{
public:
    explicit ShadedBoxFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool drawsBoxItself() const;
};
