// bench-libs: Qt5::Widgets
//
// Which installed free font stands in best for "Segoe UI", the family the page style
// sheets name at 12 px. For every candidate family it measures, at 12 px regular and
// bold, the texts the OvriDC EV pages show (captions, units and the entries of the value
// tables of the family's Parse file):
// - avg52: the advance of "A-Z a-z" divided by 52, the average character width Windows
//   itself reports for a font (Segoe UI 9 pt at 96 dpi, that is 12 px: 7 px);
// - avg: the mean advance per character over all page texts;
// - widest: the largest advance per character of any one page text, and that text;
// - longest: the advance of the longest page text in pixels.
// The page geometry gives a fixed-width item 8 px per character, so a candidate whose
// widest text stays below 8 px keeps every fixed-width text whole.
//
// Usage: bench_fontmetrics [family...]   (without arguments: the families listed below;
//        run it with more candidate font packages installed to compare them)
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSet>
#include <QStringList>
#include <cstdio>

namespace {

void collectTexts(const QJsonValue &value, const QString &key, QSet<QString> &texts)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collectTexts(it.value(), it.key(), texts);
        return;
    }
    // Captions, units and the texts of the value tables are what the pages show;
    // ranges, bitmap names and restriction rules are not.
    static const QSet<QString> shownKeys = {QStringLiteral("translation"), QStringLiteral("unit")};
    if (value.isString() && !value.toString().trimmed().isEmpty()
        && (shownKeys.contains(key) || key.toInt() != 0 || key == QLatin1String("0")))
        texts.insert(value.toString());
}

struct Figures
{
    double avg52 = 0;
    double avg = 0;
    double widest = 0;
    QString widestText;
    double longest = 0;
};

// Pixels rather than points, so that the figures do not depend on the screen's dpi.
Figures measure(const QString &family, bool bold, double pixels, const QStringList &texts)
{
    QFont font(family);
    font.setPointSizeF(pixels * 72.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    font.setBold(bold);
    const QFontMetricsF metrics(font);
    Figures f;
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    f.avg52 = metrics.horizontalAdvance(letters) / letters.size();
    double total = 0;
    int characters = 0;
    for (const QString &text : texts) {
        const double width = metrics.horizontalAdvance(text);
        total += width;
        f.longest = qMax(f.longest, width);
        characters += text.size();
        if (width / text.size() > f.widest) {
            f.widest = width / text.size();
            f.widestText = text;
        }
    }
    f.avg = characters ? total / characters : 0;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString parse = QFileInfo(QStringLiteral(__FILE__)).absolutePath()
        + QStringLiteral("/../data/Parse/OvriDCEV/OvriDCEV_Parse.json");
    QFile file(parse);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(parse));
        return 1;
    }
    QSet<QString> textSet;
    collectTexts(QJsonDocument::fromJson(file.readAll()).object(), QString(), textSet);
    QStringList texts = textSet.values();
    texts.sort();

    QStringList families = app.arguments().mid(1);
    if (families.isEmpty())
        families = QStringList{
            QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"),  QStringLiteral("Open Sans"),
            QStringLiteral("Cantarell"),   QStringLiteral("Lato"),       QStringLiteral("Inter"),
            QStringLiteral("Roboto"),      QStringLiteral("Clear Sans"), QStringLiteral("Liberation Sans"),
            QStringLiteral("Nimbus Sans"), QStringLiteral("Carlito")};
    const QStringList installed = QFontDatabase().families();
    // The two Windows fonts without a metric-compatible free face: "Segoe UI" of the page
    // sheets at 12 px, and the default font of the forms, "MS Shell Dlg 2" (Tahoma) at
    // 8 pt, 10.67 px at 96 dpi. Windows reports their average widths as 7 px and 6 px.
    struct Target
    {
        const char *name;
        double pixels;
        int windowsAverage;
    };
    const Target targets[] = {{"Segoe UI, 12 px", 12.0, 7}, {"MS Shell Dlg 2 (Tahoma), 8 pt", 8.0 * 96 / 72, 6}};
    std::printf("%d page texts\n", int(texts.size()));
    for (const Target &target : targets) {
        std::printf("\n%s: avg52 %d px on Windows\n", target.name, target.windowsAverage);
        std::printf("%-16s %-7s %6s %6s %6s %8s  %s\n", "family", "weight", "avg52", "avg", "widest", "longest",
                    "widest text");
        for (const QString &family : families) {
            if (!installed.contains(family)) {
                std::printf("%-16s not installed\n", qPrintable(family));
                continue;
            }
            for (bool bold : {false, true}) {
                const Figures f = measure(family, bold, target.pixels, texts);
                std::printf("%-16s %-7s %6.2f %6.2f %6.2f %8.1f  \"%s\"\n", qPrintable(family),
                            bold ? "bold" : "regular", f.avg52, f.avg, f.widest, f.longest, qPrintable(f.widestText));
            }
        }
    }
    return 0;
}
