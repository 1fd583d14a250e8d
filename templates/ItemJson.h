#pragma once

#include <QJsonObject>
#include <QString>

class QObject;

// Reading a page item's JSON properties: the texts and numbers the builders take, and the
// properties they hand on to the item's widget for the value presenter to read.
namespace ItemJson {

// A missing key or a value of another type is the empty text.
QString jsonText(const QJsonObject &properties, const char *key);
// 0 unless the value is a whole number within int range.
int jsonInt(const QJsonObject &properties, const char *key);
bool has(const QJsonObject &properties, const char *key);
// Each copies the key's value, when present, to the widget property of the same name.
void copyObject(QObject *target, const QJsonObject &properties, const char *key);
void copyText(QObject *target, const QJsonObject &properties, const char *key);
void copyInt(QObject *target, const QJsonObject &properties, const char *key);
void copyValue(QObject *target, const QJsonObject &properties, const char *key);
void copyArray(QObject *target, const QJsonObject &properties, const char *key);

} // namespace ItemJson
