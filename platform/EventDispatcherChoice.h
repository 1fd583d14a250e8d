#pragma once

#include <QByteArray>

// The event dispatcher of the GUI thread, chosen before QApplication. The GLib dispatcher
// writes to its wake-up descriptor for every event posted, and building a page posts
// several events a widget (thousands on a large page); Qt's own dispatcher wakes a
// waiting loop once. The GLib one is needed only where GTK runs inside the program: the
// native dialogs of a GTK platform theme wait in Qt's event loops and rely on them to
// dispatch GTK's events.
class EventDispatcherChoice
{
public:
    // What the choice depends on.
    struct Environment
    {
        bool noGlibSet = false;        // QT_NO_GLIB is set (either way: the user's choice)
        QByteArray platformTheme;      // QT_QPA_PLATFORMTHEME
        QByteArray currentDesktop;     // the desktop's names, separated by ":"
        bool gtkThemeInstalled = true; // Qt's GTK platform theme plugin can be found
    };

    static Environment current();
    // True when no GTK platform theme can be loaded, so Qt's dispatcher serves as well.
    static bool useQtDispatcher(const Environment &environment);
    // Before QApplication: asks for Qt's dispatcher (QT_NO_GLIB) when useQtDispatcher()
    // holds for this process. True when it did.
    static bool apply();
};
