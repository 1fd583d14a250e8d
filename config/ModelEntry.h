#pragma once

#include <QString>

// One row of the model table the start window lists and the automatic connect tries.
// The icon is kept as its resource path: the table is filled before the application
// object (and so the image plugins) exist, and the settings need no GUI library.
struct ModelEntry
{
    QString modelCode;
    QString modelName;
    QString displayName;
    QString iconPath; // Qt resource path of the icon
};
