#include "widgets/CachedSizeDateTimeEdit.h"

#include "widgets/SizeHintCache.h"

namespace {

// Everything besides the font that QDateTimeEdit's measure depends on: the texts of the
// range in the format and zone shown, the locale that writes them and the style's box.
struct DateTimeLook
{
    QString format;
    QDateTime minimum;
    QDateTime maximum;
    int spec = 0; // equal instants show other fields in another zone
    QString special;
    QString locale;
    bool popup = false;
    bool frame = true;
    int buttons = 0;
    int direction = 0;
    const QStyle *style = nullptr;

    bool operator==(const DateTimeLook &other) const
    {
        return format == other.format && minimum == other.minimum && maximum == other.maximum && spec == other.spec
            && special == other.special && locale == other.locale && popup == other.popup && frame == other.frame
            && buttons == other.buttons && direction == other.direction && style == other.style;
    }
};

uint qHash(const DateTimeLook &look, uint seed = 0)
{
    return ::qHash(look.format, seed) ^ ::qHash(look.minimum, seed + 1) ^ ::qHash(look.maximum, seed + 2);
}

DateTimeLook lookOf(const QDateTimeEdit &edit)
{
    DateTimeLook look;
    look.format = edit.displayFormat();
    look.minimum = edit.minimumDateTime();
    look.maximum = edit.maximumDateTime();
    look.spec = int(edit.timeSpec());
    look.special = edit.specialValueText();
    look.locale = edit.locale().name();
    look.popup = edit.calendarPopup();
    look.frame = edit.hasFrame();
    look.buttons = int(edit.buttonSymbols());
    look.direction = int(edit.layoutDirection());
    look.style = edit.style();
    return look;
}

SizeHintCache<DateTimeLook, CachedSizeDateTimeEdit::Hints> &dateTimeHints()
{
    static SizeHintCache<DateTimeLook, CachedSizeDateTimeEdit::Hints> cache;
    return cache;
}

} // namespace

CachedSizeDateTimeEdit::CachedSizeDateTimeEdit(QWidget *parent) : QDateTimeEdit(parent) {}

bool CachedSizeDateTimeEdit::shareable() const
{
    if (testAttribute(Qt::WA_StyleSheet))
        return false;
    return m_measuredSpec < 0 || (m_measuredFormat == displayFormat() && m_measuredSpec == int(timeSpec()));
}

CachedSizeDateTimeEdit::Hints CachedSizeDateTimeEdit::hints() const
{
    return dateTimeHints().hint(font(), logicalDpiY(), lookOf(*this), [this] {
        m_measuredFormat = displayFormat();
        m_measuredSpec = int(timeSpec());
        return Hints{QDateTimeEdit::sizeHint(), QDateTimeEdit::minimumSizeHint()};
    });
}

QSize CachedSizeDateTimeEdit::sizeHint() const
{
    // The look is read once the style has set the editor's font, as QDateTimeEdit measures it.
    ensurePolished();
    return shareable() ? hints().preferred : QDateTimeEdit::sizeHint();
}

QSize CachedSizeDateTimeEdit::minimumSizeHint() const
{
    ensurePolished();
    return shareable() ? hints().minimum : QDateTimeEdit::minimumSizeHint();
}
