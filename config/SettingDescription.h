#pragma once

#include <QMap>
#include <QString>

// A connection setting as readable labels and values.
struct SettingDescription
{
    QString modelText;
    QString connectionText;
    QMap<QString, QString> commonItems;
    QMap<QString, QString> rtuItems;
    QMap<QString, QString> tcpItems;
    QMap<QString, QString> otherItems; // always empty
};
