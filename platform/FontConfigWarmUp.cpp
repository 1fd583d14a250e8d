#include "platform/FontConfigWarmUp.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <clocale>
#include <fontconfig/fontconfig.h>
#include <sched.h>

namespace {

void *loadFontConfig(void *)
{
    FcInit();
    return nullptr;
}

// Starts the loader on any processor the process may use but the one it runs on now.
// Left to the scheduler when there is no other.
void keepOffCurrentCpu(pthread_attr_t &attributes)
{
    cpu_set_t cpus;
    const int current = sched_getcpu();
    if (current < 0 || sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return;
    CPU_CLR(current, &cpus);
    if (CPU_COUNT(&cpus) > 0)
        pthread_attr_setaffinity_np(&attributes, sizeof cpus, &cpus);
}

} // namespace
#endif

bool FontConfigWarmUp::start()
{
#if defined(Q_OS_LINUX)
    if (loading || qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"))
        return false;
    // QCoreApplication sets the locale from the environment as it starts; set here first,
    // its call changes nothing while the configuration's numbers are read.
    std::setlocale(LC_ALL, "");
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    keepOffCurrentCpu(attributes);
    loading = pthread_create(&loader, &attributes, loadFontConfig, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    // Without the thread Qt loads the configuration itself, as it would without this class.
    return loading;
#else
    return false;
#endif
}

void FontConfigWarmUp::finish()
{
#if defined(Q_OS_LINUX)
    if (loading)
        pthread_join(loader, nullptr);
    loading = false;
#endif
}
