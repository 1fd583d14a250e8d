#include "platform/EventDispatcherChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace {

// The desktops for which Qt loads its GTK platform theme when none is named.
const char *const gtkDesktops[] = {"GNOME", "X-CINNAMON", "UNITY", "MATE", "XFCE", "LXDE"};

bool gtkThemePluginFound()
{
    QStringList folders{QLibraryInfo::location(QLibraryInfo::PluginsPath)};
    folders << qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &folder : qAsConst(folders)) {
        const QDir themes(folder + QStringLiteral("/platformthemes"));
        if (!themes.entryList({QStringLiteral("*gtk*")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

} // namespace

EventDispatcherChoice::Environment EventDispatcherChoice::current()
{
    Environment e;
    e.noGlibSet = qEnvironmentVariableIsSet("QT_NO_GLIB");
    e.platformTheme = qgetenv("QT_QPA_PLATFORMTHEME");
    // Every name Qt may take the desktop from.
    e.currentDesktop = qgetenv("XDG_CURRENT_DESKTOP") + ':' + qgetenv("DESKTOP_SESSION");
    if (qEnvironmentVariableIsSet("GNOME_DESKTOP_SESSION_ID"))
        e.currentDesktop += ":GNOME";
    e.gtkThemeInstalled = gtkThemePluginFound();
    return e;
}

bool EventDispatcherChoice::useQtDispatcher(const Environment &environment)
{
    if (environment.noGlibSet)
        return false;
    const QByteArray theme = environment.platformTheme.toLower();
    // A theme the user named: a GTK or GNOME platform integration may bring GTK along.
    if (!theme.isEmpty())
        return !theme.contains("gtk") && !theme.contains("gnome");
    if (!environment.gtkThemeInstalled)
        return true;
    const QList<QByteArray> desktops = environment.currentDesktop.toUpper().split(':');
    for (const char *gtk : gtkDesktops) {
        if (desktops.contains(QByteArray(gtk)))
            return false;
    }
    return true;
}

bool EventDispatcherChoice::apply()
{
#if defined(Q_OS_LINUX)
    return useQtDispatcher(current()) && qputenv("QT_NO_GLIB", "1");
#else
    return false;
#endif
}
