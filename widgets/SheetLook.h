#pragma once

#include <QString>

class QWidget;

// Gives a widget the font and text colours that a one-rule style sheet such as
// "QLabel{font-family:Segoe UI;font-size:12px;color:blue}" gives it, without
// installing the sheet on the widget. A widget with a style sheet of its own
// gets a style-sheet style that parses its sheet, re-polishes it and, for a combo
// box, builds the popup at once; on a page of fifty items that dominates the build.
// Qt itself resolves each distinct sheet once, on a hidden probe widget of the
// sheet's selector class, and the resolved font and palette roles are then set
// directly. Only sheets made of font and colour declarations for the classes
// the pages style (labels, check boxes, radio and push buttons, combo boxes,
// line edits, table headers) look the same this way; any other sheet is installed as it is.
//
// The sheet text stays readable with sheet(), so that a look can be derived from
// another ("black" turned "red" for an edited caption).
class SheetLook
{
public:
    // Sets the look of the sheet on the widget and records the sheet text. An
    // empty text drops a look set before: the widget follows its parent again.
    static void apply(QWidget *widget, const QString &sheet);
    // Sets the look on a container for its children to inherit, as if each child
    // had the sheet. A combo box built under it never sees a font or palette
    // change, which would build its popup. The container's text is not recorded.
    // A child whose look is later dropped inherits the container's look, so only
    // children that keep their look for good belong under such a container.
    static void applyToChildren(QWidget *container, const QString &sheet);
    // Records a sheet on a widget whose look it inherits from applyToChildren.
    static void record(QWidget *widget, const QString &sheet);
    // Installs the recorded sheet as the widget's real style sheet, once. A combo
    // box's popup list draws its entries from its owner's style sheet; the popup
    // is built when first opened, so the sheet is installed just before.
    static void installRecorded(QWidget *widget);
    // The sheet text last recorded on the widget, or the empty text.
    static QString sheet(const QWidget *widget);
};
