#include "platform/GlIntegrationChoice.h"

#include <QByteArray>
#include <QtGlobal>

bool GlIntegrationChoice::apply()
{
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        return false;
    return qputenv("QT_XCB_GL_INTEGRATION", QByteArray("none"));
#else
    return false;
#endif
}
