// Linked into every test program that builds meter windows or view updaters: the whole
// family descriptors are registered when the test's application object is made, as the
// program does at start-up.
#include "models/BuiltInFamilies.h"

#include <QCoreApplication>

Q_COREAPP_STARTUP_FUNCTION(registerBuiltInFamilies)
