#include "support/WidgetFitCheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QRegExp>
#include <QTextDocument>
#include <QWidget>
#include <QtMath>

#include "widgets/ProgramFonts.h"

namespace {

QString pathOf(const QWidget *widget, const QWidget *root)
{
    QStringList parts;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QString name = w->objectName().isEmpty() ? QString() : QStringLiteral("\"%1\"").arg(w->objectName());
        parts.prepend(QString::fromLatin1(w->metaObject()->className()) + name);
        if (w == root)
            break;
    }
    return parts.join(QStringLiteral("/"));
}

QString violation(const QWidget *widget, const QWidget *root, const QString &text, const QString &what, int needed,
                  int room)
{
    return QStringLiteral("%1: \"%2\" needs %3 px %4, has %5")
        .arg(pathOf(widget, root), text, QString::number(needed), what, QString::number(room));
}

// Whether widget lies inside a scroll area's viewport, where being cut is scrolling.
bool isScrolledContents(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return parent && qobject_cast<const QAbstractScrollArea *>(parent->parentWidget())
        && static_cast<const QAbstractScrollArea *>(parent->parentWidget())->viewport() == parent;
}

// The plain text a label draws, and its width: rich text is laid out as QLabel lays
// it out, without document margin.
int labelTextWidth(const QLabel *label, QString *shown)
{
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) {
        *shown = text;
        return label->fontMetrics().horizontalAdvance(text);
    }
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(label->font());
    document.setHtml(text);
    *shown = document.toPlainText();
    return qCeil(document.idealWidth());
}

void checkLabel(const QLabel *label, const QWidget *root, QStringList &out)
{
    if (label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
        return;
    const int margin = label->margin();
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const QFontMetrics fm = label->fontMetrics();
    QString shown;
    const int width = labelTextWidth(label, &shown);
    if (label->wordWrap()) {
        for (const QString &word : shown.split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            const int w = fm.horizontalAdvance(word);
            if (w > room.width())
                out << violation(label, root, shown, QStringLiteral("wide for the word \"%1\"").arg(word), w,
                                 room.width());
        }
        const int height = label->heightForWidth(label->width()) - (label->height() - room.height());
        const int needed = qMax(height, fm.height());
        if (needed > room.height())
            out << violation(label, root, shown, QStringLiteral("high (wrapped)"), needed, room.height());
        return;
    }
    if (width > room.width())
        out << violation(label, root, shown, QStringLiteral("wide"), width, room.width());
    const int lines = shown.count(QLatin1Char('\n')) + 1;
    if (fm.height() * lines > room.height())
        out << violation(label, root, shown, QStringLiteral("high"), fm.height() * lines, room.height());
}

void checkButton(const QAbstractButton *button, const QWidget *root, QStringList &out)
{
    if (button->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox *>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton *>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (auto *push = qobject_cast<const QPushButton *>(button))
        option.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    QRect room = button->style()->subElementRect(contents, &option, button);
    const QFontMetrics fm = button->fontMetrics();
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    int width = fm.horizontalAdvance(text);
    if (!option.icon.isNull())
        width += option.iconSize.width() + 4;
    if (contents == QStyle::SE_PushButtonContents) {
        // The text is centred inside the bevel's own margins.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        room.adjust(margin / 2, 0, -margin / 2, 0);
    }
    if (width > room.width())
        out << violation(button, root, text, QStringLiteral("wide"), width, room.width());
    if (fm.height() > room.height())
        out << violation(button, root, text, QStringLiteral("high"), fm.height(), room.height());
}

void checkComboBox(const QComboBox *combo, const QWidget *root, QStringList &out)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    // The style draws the current text 1 pixel inside the edit field on either side
    // (CE_ComboBoxLabel) and clips it at the field.
    const QRect room = combo->style()
                           ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                           .adjusted(1, 0, -1, 0);
    const QFontMetrics fm = combo->fontMetrics();
    // Every entry can be chosen; the one shown now is named as such. A non-editable combo
    // box shows only its entries' texts (an editable one shows its line edit's).
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        const int width = fm.horizontalAdvance(text);
        const QString what = i == combo->currentIndex() ? QStringLiteral("wide (shown)") : QStringLiteral("wide");
        if (width > room.width())
            out << violation(combo, root, text, what, width, room.width());
    }
    if (combo->count() > 0 && fm.height() > room.height())
        out << violation(combo, root, combo->itemText(0), QStringLiteral("high"), fm.height(), room.height());
}

// A header draws each section's title inside the section less the style's header
// margins (SE_HeaderLabel) and clips it there; a title centred in a narrower section
// loses both ends.
void checkHeader(const QHeaderView *header, const QWidget *root, QStringList &out)
{
    const QAbstractItemModel *model = header->model();
    if (!model)
        return;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section) || header->sectionSize(section) <= 0)
            continue;
        const QString title = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
        if (title.isEmpty())
            continue;
        const QVariant fontData = model->headerData(section, header->orientation(), Qt::FontRole);
        const QFont font = fontData.canConvert<QFont>() ? qvariant_cast<QFont>(fontData) : header->font();
        const QFontMetrics fm(font, header);
        QStyleOptionHeader option;
        option.initFrom(header);
        option.orientation = header->orientation();
        option.section = section;
        option.text = title;
        option.textAlignment = header->defaultAlignment();
        option.rect = header->orientation() == Qt::Horizontal
            ? QRect(0, 0, header->sectionSize(section), header->height())
            : QRect(0, 0, header->width(), header->sectionSize(section));
        const QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        // A title may break into lines of its own.
        const QSize needed = fm.size(0, title);
        if (needed.width() > room.width())
            out << violation(header, root, title, QStringLiteral("wide (section %1)").arg(section), needed.width(),
                             room.width());
        if (needed.height() > room.height())
            out << violation(header, root, title, QStringLiteral("high (section %1)").arg(section), needed.height(),
                             room.height());
    }
}

// QLineEdit draws its text inside the contents rectangle less its text margins and a
// fixed margin of 2 pixels on either side.
void checkLineEdit(const QLineEdit *edit, const QWidget *root, QStringList &out)
{
    const QString text = edit->displayText();
    if (text.isEmpty())
        return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    room = room.marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
    const QFontMetrics fm = edit->fontMetrics();
    const int width = fm.horizontalAdvance(text);
    if (width > room.width())
        out << violation(edit, root, text, QStringLiteral("wide"), width, room.width());
    if (fm.height() > room.height())
        out << violation(edit, root, text, QStringLiteral("high"), fm.height(), room.height());
}

// A text drawn in a fallback font where the program installs a stand-in for the family
// it names: a font package is missing, and the widths here are not those the user sees.
void checkFont(const QWidget *widget, const QWidget *root, QStringList &out)
{
    const QString requested = widget->font().family();
    const QString standIn = programStandIn(requested);
    if (standIn.isEmpty())
        return;
    const QString drawn = QFontInfo(widget->font()).family().section(QStringLiteral(" ["), 0, 0);
    if (drawn != standIn && drawn != requested)
        out << QStringLiteral("%1: drawn in %2, not in %3 for \"%4\"")
                   .arg(pathOf(widget, root), drawn, standIn, requested);
}

// Widgets and sub-layouts a layout places never overlap unless it squeezes them below
// their least sizes; one drawn over another hides part of it.
void checkLayoutOverlaps(const QLayout *layout, const QWidget *root, QStringList &out)
{
    struct Placed
    {
        QRect rect;
        QString name;
    };
    QVector<Placed> placed;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *widget = item->widget()) {
            if (widget->isVisibleTo(root) && !widget->isWindow() && !widget->size().isEmpty())
                placed.append({widget->geometry(), pathOf(widget, root)});
        } else if (QLayout *inner = item->layout()) {
            if (!inner->isEmpty() && !inner->geometry().isEmpty())
                placed.append({inner->geometry(), QStringLiteral("layout %1").arg(inner->objectName())});
        }
    }
    for (int a = 0; a < placed.size(); ++a)
        for (int b = a + 1; b < placed.size(); ++b)
            if (placed[a].rect.intersects(placed[b].rect))
                out << QStringLiteral("%1: overlaps %2 in their layout").arg(placed[a].name, placed[b].name);
}

} // namespace

QStringList checkWidgetsFit(QWidget *root)
{
    // Checked as the user sees the page: the layouts that changed texts have asked for have
    // run (a periodic read may have filled a value just before the check; on a busy machine
    // the event loop has not come round to its layout yet). Nested layouts take a pass each.
    for (int pass = 0; pass < 8; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList out;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (const QWidget *widget : qAsConst(widgets)) {
        if (!widget->isVisibleTo(root) || widget->isWindow() != (widget == root))
            continue;
        if (qobject_cast<const QLabel *>(widget) || qobject_cast<const QAbstractButton *>(widget)
            || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QLineEdit *>(widget))
            checkFont(widget, root, out);
        if (auto *label = qobject_cast<const QLabel *>(widget))
            checkLabel(label, root, out);
        else if (auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            if (qobject_cast<const QPushButton *>(widget) || qobject_cast<const QCheckBox *>(widget)
                || qobject_cast<const QRadioButton *>(widget))
                checkButton(button, root, out);
        } else if (auto *combo = qobject_cast<const QComboBox *>(widget))
            checkComboBox(combo, root, out);
        else if (auto *edit = qobject_cast<const QLineEdit *>(widget))
            checkLineEdit(edit, root, out);
        else if (auto *header = qobject_cast<const QHeaderView *>(widget))
            checkHeader(header, root, out);

        if (widget == root || isScrolledContents(widget) || widget->size().isEmpty())
            continue;
        const QRect inParent = widget->geometry();
        const QRect parentRect = widget->parentWidget()->rect();
        if (inParent.intersects(parentRect) && !parentRect.contains(inParent))
            out << QStringLiteral("%1: lies partly outside its parent (%2,%3 %4x%5 in %6x%7)")
                       .arg(pathOf(widget, root))
                       .arg(inParent.x())
                       .arg(inParent.y())
                       .arg(inParent.width())
                       .arg(inParent.height())
                       .arg(parentRect.width())
                       .arg(parentRect.height());
    }
    QList<QLayout *> layouts = root->findChildren<QLayout *>();
    for (const QLayout *layout : qAsConst(layouts)) {
        const QWidget *owner = layout->parentWidget();
        if (owner && owner->isVisibleTo(root) && (owner == root || !owner->isWindow()))
            checkLayoutOverlaps(layout, root, out);
    }
    return out;
}

void settleLayouts()
{
    // Deeper than any page's nesting of frames.
    for (int round = 0; round < 32; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}
