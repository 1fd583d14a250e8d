// Linked into every other test program: the family descriptors with keys, register maps
// and texts are registered when the test's application object is made, as the program
// does at start-up.
#include "models/BuiltInFamilies.h"

#include <QCoreApplication>

Q_COREAPP_STARTUP_FUNCTION(registerBuiltInFamilyMaps)
