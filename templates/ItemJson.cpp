#include "templates/ItemJson.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QVariant>

#include <cmath>
#include <limits>

namespace ItemJson {

QString jsonText(const QJsonObject &properties, const char *key)
{
    return properties.value(QLatin1String(key)).toString();
}

int jsonInt(const QJsonObject &properties, const char *key)
{
    const QJsonValue value = properties.value(QLatin1String(key));
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (std::floor(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(number);
}

bool has(const QJsonObject &properties, const char *key) { return properties.contains(QLatin1String(key)); }

void copyObject(QObject *target, const QJsonObject &properties, const char *key)
{
    if (has(properties, key))
        target->setProperty(key, properties.value(QLatin1String(key)).toObject());
}

void copyText(QObject *target, const QJsonObject &properties, const char *key)
{
    if (has(properties, key))
        target->setProperty(key, jsonText(properties, key));
}

void copyInt(QObject *target, const QJsonObject &properties, const char *key)
{
    if (has(properties, key))
        target->setProperty(key, jsonInt(properties, key));
}

void copyValue(QObject *target, const QJsonObject &properties, const char *key)
{
    if (has(properties, key))
        target->setProperty(key, QVariant(properties.value(QLatin1String(key))));
}

void copyArray(QObject *target, const QJsonObject &properties, const char *key)
{
    if (has(properties, key))
        target->setProperty(key, properties.value(QLatin1String(key)).toArray());
}

} // namespace ItemJson
