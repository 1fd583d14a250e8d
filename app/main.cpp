#include "app/AppResources.h"
#include "app/AppStyle.h"
#include "app/DebugOutput.h"
#include "app/MainWindow.h"
#include "models/BuiltInFamilies.h"
#include "platform/BrokenPipeSignal.h"
#include "platform/EventDispatcherChoice.h"
#include "platform/FontConfigWarmUp.h"
#include "platform/GlIntegrationChoice.h"
#include "platform/LocalTimeZone.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // A reader of the program's output that goes away must not end it.
    BrokenPipeSignal::ignore();
    // Set in the environment before QApplication and before any thread starts.
    LocalTimeZone::pinSystemZone();
    EventDispatcherChoice::apply();
    GlIntegrationChoice::apply();
    installDebugOutputFormat();
    // The font configuration loads while QApplication connects to the display.
    FontConfigWarmUp fontConfig;
    fontConfig.start();
    QApplication app(argc, argv);
    registerBuiltInFamilies();
    fontConfig.finish();
    applyApplicationStyle();
    initializeAppResources();

    // The user sees the start window first; the main window's form is built after its first frame.
    MainWindow window(nullptr, MainWindow::FormBuild::AfterStartWindowShown);
    if (window.startUp() != 0)
        return 0;
    window.finishStartUp();
    return app.exec();
}
