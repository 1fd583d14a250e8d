#include "app/AppResources.h"

#include <QtGlobal>

void initializeAppResources()
{
    static bool done = false;
    if (done)
        return;
    Q_INIT_RESOURCE(resources);
    done = true;
}
