#include "widgets/CachedSizeComboBox.h"

#include "widgets/SizeHintCache.h"

#include <QStringList>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVector>

namespace {

// Everything besides the font that QComboBox's measure depends on: the entry texts and
// whether one has an icon, how the box sizes itself, and the style's box around them.
struct ComboLook
{
    QStringList texts;
    bool icons = false;
    QSize iconSize;
    int adjustPolicy = 0;
    int minimumContentsLength = 0;
    QString placeholder;
    bool editable = false;
    bool frame = true;
    int direction = 0;
    const QStyle *style = nullptr;

    bool operator==(const ComboLook &other) const
    {
        return texts == other.texts && icons == other.icons && iconSize == other.iconSize
            && adjustPolicy == other.adjustPolicy && minimumContentsLength == other.minimumContentsLength
            && placeholder == other.placeholder && editable == other.editable && frame == other.frame
            && direction == other.direction && style == other.style;
    }
};

uint qHash(const ComboLook &look, uint seed = 0)
{
    return ::qHash(look.texts, seed) ^ ::qHash(look.adjustPolicy, seed + 1);
}

ComboLook lookOf(const QComboBox &combo)
{
    ComboLook look;
    for (int i = 0; i < combo.count(); ++i) {
        look.texts.append(combo.itemText(i));
        look.icons = look.icons || !combo.itemIcon(i).isNull();
    }
    look.iconSize = combo.iconSize();
    look.adjustPolicy = int(combo.sizeAdjustPolicy());
    look.minimumContentsLength = combo.minimumContentsLength();
    look.placeholder = combo.placeholderText();
    look.editable = combo.isEditable();
    look.frame = combo.hasFrame();
    look.direction = int(combo.layoutDirection());
    look.style = combo.style();
    return look;
}

SizeHintCache<ComboLook, CachedSizeComboBox::Hints> &comboHints()
{
    static SizeHintCache<ComboLook, CachedSizeComboBox::Hints> cache;
    return cache;
}

// One palette object for every palette alike: a page's boxes have a few looks.
const QPalette &sharedPalette(const QPalette &palette)
{
    static QVector<QPalette> palettes;
    for (const QPalette &known : qAsConst(palettes))
        if (known == palette)
            return known;
    if (palettes.size() >= 32)
        palettes.clear();
    palettes.append(palette);
    return palettes.last();
}

} // namespace

CachedSizeComboBox::CachedSizeComboBox(QWidget *parent) : QComboBox(parent) {}

CachedSizeComboBox::Hints CachedSizeComboBox::hints() const
{
    return comboHints().hint(font(), logicalDpiY(), lookOf(*this), [this] {
        return Hints{QComboBox::sizeHint(), QComboBox::minimumSizeHint()};
    });
}

QSize CachedSizeComboBox::sizeHint() const
{
    // The look is read once the style has set the box's font, as QComboBox measures it.
    ensurePolished();
    return testAttribute(Qt::WA_StyleSheet) ? QComboBox::sizeHint() : hints().preferred;
}

QSize CachedSizeComboBox::minimumSizeHint() const
{
    ensurePolished();
    return testAttribute(Qt::WA_StyleSheet) ? QComboBox::minimumSizeHint() : hints().minimum;
}

void CachedSizeComboBox::paintEvent(QPaintEvent *)
{
    // QComboBox's own drawing, but for the palette object the style sees.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.palette = sharedPalette(option.palette);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0)
        option.palette.setBrush(QPalette::ButtonText, option.palette.brush(QPalette::ButtonText).color().lighter());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
