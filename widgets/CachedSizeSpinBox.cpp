#include "widgets/CachedSizeSpinBox.h"

#include "widgets/SizeHintCache.h"

namespace {

// Everything besides the font that QSpinBox's measure depends on: the texts of the range,
// the locale that formats them and the style's box around them.
struct SpinLook
{
    int minimum = 0;
    int maximum = 0;
    QString prefix;
    QString suffix;
    QString special;
    QString locale;
    bool groupSeparator = false;
    bool frame = true;
    int buttons = 0;
    int direction = 0;
    const QStyle *style = nullptr;

    bool operator==(const SpinLook &other) const
    {
        return minimum == other.minimum && maximum == other.maximum && prefix == other.prefix && suffix == other.suffix
            && special == other.special && locale == other.locale && groupSeparator == other.groupSeparator
            && frame == other.frame && buttons == other.buttons && direction == other.direction && style == other.style;
    }
};

uint qHash(const SpinLook &look, uint seed = 0)
{
    return ::qHash(look.minimum, seed) ^ ::qHash(look.maximum, seed + 1) ^ ::qHash(look.suffix, seed);
}

SpinLook lookOf(const QSpinBox &spin)
{
    SpinLook look;
    look.minimum = spin.minimum();
    look.maximum = spin.maximum();
    look.prefix = spin.prefix();
    look.suffix = spin.suffix();
    look.special = spin.specialValueText();
    look.locale = spin.locale().name();
    look.groupSeparator = spin.isGroupSeparatorShown();
    look.frame = spin.hasFrame();
    look.buttons = int(spin.buttonSymbols());
    look.direction = int(spin.layoutDirection());
    look.style = spin.style();
    return look;
}

SizeHintCache<SpinLook, CachedSizeSpinBox::Hints> &spinHints()
{
    static SizeHintCache<SpinLook, CachedSizeSpinBox::Hints> cache;
    return cache;
}

} // namespace

CachedSizeSpinBox::CachedSizeSpinBox(QWidget *parent) : QSpinBox(parent) {}

bool CachedSizeSpinBox::shareable() const
{
    // A style sheet's box reaches the measure by ways the look does not hold; QSpinBox
    // keeps a measure made before the base changed.
    return !testAttribute(Qt::WA_StyleSheet) && displayIntegerBase() == 10;
}

CachedSizeSpinBox::Hints CachedSizeSpinBox::hints() const
{
    return spinHints().hint(font(), logicalDpiY(), lookOf(*this), [this] {
        return Hints{QSpinBox::sizeHint(), QSpinBox::minimumSizeHint()};
    });
}

QSize CachedSizeSpinBox::sizeHint() const
{
    // The look is read once the style has set the box's font, as QSpinBox measures it.
    ensurePolished();
    return shareable() ? hints().preferred : QSpinBox::sizeHint();
}

QSize CachedSizeSpinBox::minimumSizeHint() const
{
    ensurePolished();
    return shareable() ? hints().minimum : QSpinBox::minimumSizeHint();
}
