#pragma once

#include <QFont>
#include <QHash>

#include <vector>

// Size hints of texts, kept per font and screen resolution and, within a font, per look:
// whatever besides the font the widget's measure depends on, text included. A page shows
// the same captions, units, headers and values each time it is built, and measuring a
// text shapes it glyph by glyph, which costs more than the widget that shows it. The hint
// kept is the one the widget's own measure gave the first time, so it is exact for every
// later widget with the same font and look. Look needs operator== and a qHash overload.
template <class Look, class Hint>
class SizeHintCache
{
public:
    // The hint for the look in the font, from measure() the first time.
    template <class Measure>
    Hint hint(const QFont &font, int dpi, const Look &look, Measure measure)
    {
        QHash<Look, Hint> &hints = hintsOf(font, dpi);
        auto it = hints.constFind(look);
        if (it == hints.cend())
            it = hints.insert(look, measure());
        return it.value();
    }

private:
    // Enough for every text of every page many times over, with the values read into
    // them; past it a font's hints start again rather than grow without end.
    static constexpr int maxLooksPerFont = 20000;

    struct FontHints
    {
        QFont font;
        int dpi = 0;
        QHash<Look, Hint> hints;
    };

    // Pages use a handful of fonts.
    QHash<Look, Hint> &hintsOf(const QFont &font, int dpi)
    {
        for (FontHints &entry : m_fonts) {
            if (entry.dpi == dpi && entry.font == font) {
                if (entry.hints.size() > maxLooksPerFont)
                    entry.hints.clear();
                return entry.hints;
            }
        }
        m_fonts.push_back(FontHints{font, dpi, {}});
        return m_fonts.back().hints;
    }

    std::vector<FontHints> m_fonts;
};
