#include "widgets/CachedSizeLabel.h"

#include "widgets/SizeHintCache.h"

#include <QMargins>
#include <QPicture>
#include <QPixmap>
#include <QTextDocument>

namespace {

// Everything besides the font that QLabel's measure of a plain text depends on.
struct LabelLook
{
    QString text;
    int alignment = 0;
    int margin = 0;
    int indent = 0;
    int frameWidth = 0;
    QMargins contents;
    QSize minimum;
    int maximumWidth = 0;
    int direction = 0;
    int format = 0;
    int width = -1; // the width asked of heightForWidth; -1 for the size hints

    bool operator==(const LabelLook &other) const
    {
        return text == other.text && alignment == other.alignment && margin == other.margin && indent == other.indent
            && frameWidth == other.frameWidth && contents == other.contents && minimum == other.minimum
            && maximumWidth == other.maximumWidth && direction == other.direction && format == other.format
            && width == other.width;
    }
};

uint qHash(const LabelLook &look, uint seed = 0)
{
    return ::qHash(look.text, seed) ^ ::qHash(look.width * 131 + look.minimum.width(), seed);
}

LabelLook lookOf(const QLabel &label, int width)
{
    LabelLook look;
    look.text = label.text();
    look.alignment = int(label.alignment()) | (label.wordWrap() ? int(Qt::TextWordWrap) : 0);
    look.margin = label.margin();
    look.indent = label.indent();
    look.frameWidth = label.frameWidth();
    look.contents = label.contentsMargins();
    look.minimum = label.minimumSize();
    look.maximumWidth = label.maximumWidth();
    look.direction = int(label.layoutDirection());
    look.format = int(label.textFormat());
    look.width = width;
    return look;
}

SizeHintCache<LabelLook, CachedSizeLabel::Hints> &labelHints()
{
    static SizeHintCache<LabelLook, CachedSizeLabel::Hints> cache;
    return cache;
}

} // namespace

CachedSizeLabel::CachedSizeLabel(QWidget *parent) : QLabel(parent) {}

CachedSizeLabel::CachedSizeLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

bool CachedSizeLabel::shareable() const
{
    // A style sheet's box (padding, borders) reaches the measure by ways the look does not
    // hold.
    if (testAttribute(Qt::WA_StyleSheet) || buddy() || movie() || !pixmap(Qt::ReturnByValue).isNull()
        || !picture(Qt::ReturnByValue).isNull())
        return false;
    switch (textFormat()) {
    case Qt::PlainText:
        return true;
    case Qt::AutoText:
        return !Qt::mightBeRichText(text());
    default:
        return false;
    }
}

CachedSizeLabel::Hints CachedSizeLabel::hints(int width) const
{
    return labelHints().hint(font(), logicalDpiY(), lookOf(*this, width), [this, width] {
        Hints fresh;
        if (width < 0) {
            fresh.preferred = QLabel::sizeHint();
            fresh.minimum = QLabel::minimumSizeHint();
        } else {
            fresh.height = QLabel::heightForWidth(width);
        }
        return fresh;
    });
}

QSize CachedSizeLabel::sizeHint() const
{
    // The look is read once the style has set the label's font, as QLabel measures it.
    ensurePolished();
    return shareable() ? hints(-1).preferred : QLabel::sizeHint();
}

QSize CachedSizeLabel::minimumSizeHint() const
{
    ensurePolished();
    return shareable() ? hints(-1).minimum : QLabel::minimumSizeHint();
}

int CachedSizeLabel::heightForWidth(int width) const
{
    ensurePolished();
    return shareable() ? hints(width).height : QLabel::heightForWidth(width);
}
