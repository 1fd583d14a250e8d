#include "widgets/TextFit.h"
#include "widgets/TextAdvance.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace {

// QLineEdit keeps this margin between its contents rectangle and the text, on either side.
const int lineEditTextMargin = 2;
// A combo box draws its current text 1 pixel inside its edit field on either side
// (QCommonStyle, CE_ComboBoxLabel) and clips it at the field.
const int comboLabelInset = 1;

// What the style keeps of a widget wide: the whole width less the room left for text.
int styleOverhead(const QWidget *widget)
{
    const int width = qMax(widget->width(), 200);
    const QRect rect(0, 0, width, qMax(widget->height(), 25));
    QStyle *style = widget->style();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = rect;
        option.text = button->text();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        int margin = 0;
        if (qobject_cast<const QCheckBox *>(widget))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton *>(widget))
            contents = QStyle::SE_RadioButtonContents;
        else
            margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, widget) / 2 * 2;
        return width - (style->subElementRect(contents, &option, widget).width() - margin);
    }
    if (auto *combo = qobject_cast<const QComboBox *>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.rect = rect;
        option.frame = combo->hasFrame();
        return width - style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, widget).width()
            + 2 * comboLabelInset;
    }
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(widget)) {
        QStyleOptionSpinBox option;
        option.initFrom(spin);
        option.rect = rect;
        option.frame = spin->hasFrame();
        option.buttonSymbols = spin->buttonSymbols();
        option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp
            | QStyle::SC_SpinBoxDown;
        const int field =
            style->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, widget).width();
        return width - field + 2 * lineEditTextMargin;
    }
    if (auto *edit = qobject_cast<const QLineEdit *>(widget)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = rect;
        option.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, widget) : 0;
        const QMargins text = edit->textMargins();
        const int contents = style->subElementRect(QStyle::SE_LineEditContents, &option, widget).width();
        return width - contents + text.left() + text.right() + 2 * lineEditTextMargin;
    }
    if (auto *label = qobject_cast<const QLabel *>(widget)) {
        const QMargins m = label->contentsMargins();
        return m.left() + m.right() + 2 * label->margin();
    }
    return 0;
}

} // namespace

const char *const drawnWidthProperty = "drawnWidth";
const char *const drawnHeightProperty = "drawnHeight";

namespace {

// The text's advance alone, as the widget draws it (a button shows no mnemonic marks).
int textAdvance(const QWidget *widget, const QString &text)
{
    QString shown = text;
    if (qobject_cast<const QAbstractButton *>(widget))
        shown.remove(QLatin1Char('&'));
    return TextAdvance::advance(widget->font(), shown);
}

} // namespace

int widthShowing(const QWidget *widget, const QString &text)
{
    return textAdvance(widget, text) + styleOverhead(widget);
}

void fixWidthShowing(QWidget *widget, int drawnWidth, const QStringList &texts)
{
    // What the style keeps is the same for every text (a combo box asks it for each of
    // its entries), so it is asked once.
    const int overhead = texts.isEmpty() ? 0 : styleOverhead(widget);
    int width = drawnWidth;
    for (const QString &text : texts)
        width = qMax(width, textAdvance(widget, text) + overhead);
    widget->setFixedWidth(width);
    if (width > drawnWidth)
        widget->setProperty(drawnWidthProperty, drawnWidth);
}
