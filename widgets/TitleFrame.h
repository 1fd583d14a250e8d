#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// A box with a title label straddling its top edge, like a group box. Grids are
// laid directly on the widget; the box and the title stay beneath them. As a group
// box does, the widget keeps what is laid on it inside the box's lines and below the
// box's top line, clear of the title: its contents margins follow the indent and the
// box's frame width.
class TitleFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TitleFrame(QWidget *parent = nullptr);
    ~TitleFrame() override;

    void setFrameStyle();
    void setTitle(const QString &text);
    void setTitleStyleSheet(const QString &styleSheet);
    // Lays out box and title for the widget's current size; call it after the
    // size is fixed, it does not follow later resizes.
    void setIndent(int indent);
    void showTitle();
    void hideTitle();

    QFrame *box() const { return m_box; }
    QLabel *title() const { return m_title; }

private:
    void updateContentsMargins();

    QFrame *m_box;
    QLabel *m_title;
    int m_indent = 15; // the indent the pages give every box
};
