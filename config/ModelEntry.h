#pragma once

#include <QIcon>
#include <QString>

// One row of the model table the start window lists and the automatic connect tries.
// The icon is made from its resource path when asked for, since the table is filled
// before the application object (and so the image plugins) exist.
struct ModelEntry
{
    QString modelCode;
    QString modelName;
    QString displayName;
    QString iconPath; // Qt resource path of the icon

    QIcon icon() const { return QIcon(iconPath); }
};
