#include "widgets/SheetLook.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <memory>

namespace {

const char *const sheetProperty = "lookSheet";
const char *const childrenSheetProperty = "lookSheetForChildren";

// What a sheet resolves to: the font attributes it sets (the rest follows the
// parent) and a palette holding only the roles it sets, in every colour group.
struct Look
{
    bool fontAndColourOnly = true;
    QByteArray selector;
    QFont font;
    QPalette palette;
    QVector<QPalette::ColorRole> roles; // the roles the palette sets
};

const QPalette::ColorGroup colorGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

QString selectorOf(const QString &sheet)
{
    const int brace = sheet.indexOf(QLatin1Char('{'));
    return (brace < 0 ? QString() : sheet.left(brace)).trimmed();
}

// A widget of the selector's class, so that the rule matches it as it would
// match the real widget.
std::unique_ptr<QWidget> makeProbe(const QString &selector)
{
    if (selector == QLatin1String("QLabel"))
        return std::make_unique<QLabel>();
    if (selector == QLatin1String("QCheckBox"))
        return std::make_unique<QCheckBox>();
    if (selector == QLatin1String("QRadioButton"))
        return std::make_unique<QRadioButton>();
    if (selector == QLatin1String("QPushButton"))
        return std::make_unique<QPushButton>();
    if (selector == QLatin1String("QComboBox"))
        return std::make_unique<QComboBox>();
    if (selector == QLatin1String("QLineEdit"))
        return std::make_unique<QLineEdit>();
    if (selector == QLatin1String("QHeaderView"))
        return std::make_unique<QHeaderView>(Qt::Horizontal);
    return nullptr;
}

// One rule for a class the probes know, declaring fonts and the text colour
// only (and, for labels, the text alignment, which labels ignore). Anything
// else - borders, backgrounds, pseudo-states, several rules - needs the sheet.
bool isFontAndColourOnly(const QString &sheet, const QString &selector)
{
    const int open = sheet.indexOf(QLatin1Char('{'));
    const int close = sheet.lastIndexOf(QLatin1Char('}'));
    if (open < 0 || close < open || !sheet.mid(close + 1).trimmed().isEmpty() || !makeProbe(selector))
        return false;
    const QString body = sheet.mid(open + 1, close - open - 1);
    if (body.contains(QLatin1Char('{')) || body.contains(QLatin1Char('}')))
        return false;
    for (const QString &declaration : body.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = declaration.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name.isEmpty() && declaration.trimmed().isEmpty())
            continue;
        const bool allowed = name == QLatin1String("font") || name.startsWith(QLatin1String("font-"))
            || name == QLatin1String("color")
            || (name == QLatin1String("text-align") && selector == QLatin1String("QLabel"));
        if (!allowed)
            return false;
    }
    return true;
}

Look resolve(const QString &sheet)
{
    Look look;
    const QString selector = selectorOf(sheet);
    look.selector = selector.toLatin1();
    if (sheet.trimmed().isEmpty())
        return look;
    look.fontAndColourOnly = isFontAndColourOnly(sheet, selector);
    if (!look.fontAndColourOnly)
        return look;
    std::unique_ptr<QWidget> probe = makeProbe(selector);
    probe->setStyleSheet(sheet);
    probe->ensurePolished();
    look.font = probe->font();
    const QPalette resolved = probe->palette();
    const uint roles = resolved.resolve();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        if (!(roles & (1u << role)))
            continue;
        const auto r = static_cast<QPalette::ColorRole>(role);
        look.roles.append(r);
        for (QPalette::ColorGroup group : colorGroups)
            look.palette.setBrush(group, r, resolved.brush(group, r));
    }
    return look;
}

// Sheets are few and fixed; each is resolved once per run.
const Look &lookOf(const QString &sheet)
{
    static QHash<QString, Look> cache;
    auto it = cache.find(sheet);
    if (it == cache.end())
        it = cache.insert(sheet, resolve(sheet));
    return it.value();
}

bool showsPalette(const QWidget *widget, const Look &look)
{
    const QPalette &shown = widget->palette();
    for (QPalette::ColorRole role : look.roles)
        for (QPalette::ColorGroup group : colorGroups)
            if (shown.brush(group, role) != look.palette.brush(group, role))
                return false;
    return true;
}

// A font or palette change is an event to the widget and all its children, so
// a widget that already shows what the look sets, by inheriting it from its
// container, is left alone. A widget with a font or palette of its own always
// gets the new one, so that a look can also be dropped.
void setLook(QWidget *widget, const Look &look)
{
    if (widget->testAttribute(Qt::WA_SetFont) || look.font.resolve(widget->font()) != widget->font())
        widget->setFont(look.font);
    if (widget->testAttribute(Qt::WA_SetPalette) || !showsPalette(widget, look))
        widget->setPalette(look.palette);
}

// Without a sheet a widget shows what its parent passes on; under a container
// that passes on a look, that is what the container itself was given.
void dropLook(QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent || !parent->property(childrenSheetProperty).isValid() || !parent->parentWidget()) {
        widget->setFont(QFont());
        widget->setPalette(QPalette());
        return;
    }
    const QWidget *above = parent->parentWidget();
    QFont font = above->font();
    font.resolve(QFont::AllPropertiesResolved);
    widget->setFont(font);
    QPalette palette = above->palette();
    palette.resolve(~0u);
    widget->setPalette(palette);
}

} // namespace

void SheetLook::apply(QWidget *widget, const QString &sheet)
{
    if (!widget)
        return;
    // A widget without dynamic properties has no recorded sheet; asking for one
    // by name would search all its class's properties first.
    const QVariant recorded = widget->dynamicPropertyNames().isEmpty() ? QVariant() : widget->property(sheetProperty);
    if (recorded.isValid() ? recorded.toString() == sheet : sheet.isEmpty())
        return;
    const Look &look = lookOf(sheet);
    widget->setProperty(sheetProperty, sheet);
    // A sheet that is more than a font and a colour is installed as it is; so is
    // any sheet on a widget that already carries a real one (a combo box whose
    // popup was opened), so that the two never disagree.
    if (!look.fontAndColourOnly || !widget->styleSheet().isEmpty()) {
        dropLook(widget);
        widget->setStyleSheet(sheet);
        if (look.fontAndColourOnly && widget->inherits(look.selector.constData()))
            setLook(widget, look);
        return;
    }
    // An empty sheet, or a rule for another class, leaves the widget as it
    // would be without a sheet.
    if (look.selector.isEmpty() || !widget->inherits(look.selector.constData()))
        dropLook(widget);
    else
        setLook(widget, look);
}

void SheetLook::applyToChildren(QWidget *container, const QString &sheet)
{
    if (!container)
        return;
    setLook(container, lookOf(sheet));
    container->setProperty(childrenSheetProperty, sheet);
}

void SheetLook::record(QWidget *widget, const QString &sheet)
{
    if (widget)
        widget->setProperty(sheetProperty, sheet);
}

void SheetLook::installRecorded(QWidget *widget)
{
    if (!widget)
        return;
    const QString recorded = sheet(widget);
    if (!recorded.isEmpty() && widget->styleSheet() != recorded)
        widget->setStyleSheet(recorded);
}

QString SheetLook::sheet(const QWidget *widget)
{
    return widget ? widget->property(sheetProperty).toString() : QString();
}
