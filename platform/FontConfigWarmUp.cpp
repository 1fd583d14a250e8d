#include "platform/FontConfigWarmUp.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <clocale>
#include <fontconfig/fontconfig.h>
#endif

bool FontConfigWarmUp::start()
{
#if defined(Q_OS_LINUX)
    if (loader.joinable() || qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"))
        return false;
    // QCoreApplication sets the locale from the environment as it starts; set here first,
    // its call changes nothing while the configuration's numbers are read.
    std::setlocale(LC_ALL, "");
    loader = std::thread([] { FcInit(); });
    return true;
#else
    return false;
#endif
}

void FontConfigWarmUp::finish()
{
    if (loader.joinable())
        loader.join();
}
