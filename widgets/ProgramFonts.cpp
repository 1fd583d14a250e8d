#include "widgets/ProgramFonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {

struct StandIn
{
    const char *requested;
    const char *installed;
};

// One row per family the program names; the packages come with scripts/install-deps.sh.
const StandIn standIns[] = {
    {"Segoe UI", "Open Sans"},        // fonts-open-sans: the closest average width
    {"MS Shell Dlg 2", "Open Sans"},  // the same, against Tahoma's widths at 8 points
    {"Calibri", "Carlito"},           // fonts-crosextra-carlito: metric-compatible
    {"Century Gothic", "URW Gothic"}, // fonts-urw-base35: metric-compatible widths
};

#ifndef Q_OS_WIN
// The family to name for requested: itself where it is installed, else its stand-in where
// that is. Qt draws the stand-in in either case, but asked for a family that is missing it
// first has fontconfig sort every installed font into a fallback list it then does not use
// (about 1 ms); for the default font that is at every start, before the first window.
QString installedOrStandIn(const QString &requested)
{
    const QStringList installed = QFontDatabase().families();
    if (installed.contains(requested, Qt::CaseInsensitive))
        return requested;
    const QString standIn = programStandIn(requested);
    return installed.contains(standIn, Qt::CaseInsensitive) ? standIn : requested;
}
#endif

} // namespace

void installProgramFonts()
{
    for (const StandIn &s : standIns) {
        const QString requested = QString::fromLatin1(s.requested);
        const QString installed = QString::fromLatin1(s.installed);
        if (!QFont::substitutes(requested).contains(installed))
            QFont::insertSubstitution(requested, installed);
    }
#ifndef Q_OS_WIN
    QFont font = QApplication::font();
    font.setFamily(installedOrStandIn(QStringLiteral("MS Shell Dlg 2")));
    font.setPointSize(8);
    QApplication::setFont(font);
#endif
}

QString programStandIn(const QString &requested)
{
    for (const StandIn &s : standIns)
        if (requested.compare(QLatin1String(s.requested), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.installed);
    return QString();
}

QString resolvedFontFamily(const QString &requested)
{
    // The family as fontconfig names it, without the foundry Qt may append.
    return QFontInfo(QFont(requested)).family().section(QStringLiteral(" ["), 0, 0);
}
