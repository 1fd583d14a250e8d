#include "widgets/TextAdvance.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>

#include <vector>

namespace {

// The measured texts of one font at one resolution. Pages use a handful of fonts.
struct FontAdvances
{
    QFont font;
    qreal dpi = 0;
    QHash<QString, int> advances;
    QHash<QString, qreal> advancesF;
    qreal averageCharWidthF = -1;
};

// Enough for every caption of every page many times over; past it the cache starts
// again rather than grow without end.
const int maxTextsPerFont = 20000;

qreal screenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 0;
}

FontAdvances &advancesOf(const QFont &font)
{
    static std::vector<FontAdvances> fonts;
    const qreal dpi = screenDpi();
    for (FontAdvances &entry : fonts) {
        if (entry.font == font) {
            if (entry.dpi != dpi) {
                entry = FontAdvances();
                entry.font = font;
                entry.dpi = dpi;
            }
            if (entry.advances.size() + entry.advancesF.size() > maxTextsPerFont) {
                entry.advances.clear();
                entry.advancesF.clear();
            }
            return entry;
        }
    }
    fonts.emplace_back();
    fonts.back().font = font;
    fonts.back().dpi = dpi;
    return fonts.back();
}

} // namespace

int TextAdvance::advance(const QFont &font, const QString &text)
{
    FontAdvances &entry = advancesOf(font);
    auto it = entry.advances.constFind(text);
    if (it == entry.advances.cend())
        it = entry.advances.insert(text, QFontMetrics(font).horizontalAdvance(text));
    return it.value();
}

qreal TextAdvance::advanceF(const QFont &font, const QString &text)
{
    FontAdvances &entry = advancesOf(font);
    auto it = entry.advancesF.constFind(text);
    if (it == entry.advancesF.cend())
        it = entry.advancesF.insert(text, QFontMetricsF(font).horizontalAdvance(text));
    return it.value();
}

qreal TextAdvance::averageCharWidthF(const QFont &font)
{
    FontAdvances &entry = advancesOf(font);
    if (entry.averageCharWidthF < 0)
        entry.averageCharWidthF = QFontMetricsF(font).averageCharWidth();
    return entry.averageCharWidthF;
}
