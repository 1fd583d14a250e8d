#include "meter/RegisterKeys.h"

#include "meter/FamilyDescriptor.h"

#include <QByteArray>
#include <QHash>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>

namespace {

// The ids of an enumeration's keys by name. QMetaEnum::keyToValue compares a name with
// each key in turn, and loading a family's Parse file looks up thousands of names in an
// enumeration of thousands of keys; a table per enumeration, made at the first look-up,
// answers the same. Like keyToValue, a name may carry the enumeration's class as its
// scope ("Class::KEY").
int idOfKey(const QMetaEnum &keys, const QByteArray &name)
{
    static QMutex mutex;
    static QHash<QByteArray, QHash<QByteArray, int>> tables;
    const QByteArray scope(keys.scope());
    QByteArray key = name;
    const int colons = name.lastIndexOf("::");
    if (colons >= 0) {
        // An empty scope is no scope.
        if (colons > 0 && name.left(colons) != scope)
            return -1;
        key = name.mid(colons + 2);
    }
    QMutexLocker lock(&mutex);
    const QByteArray enumeration = scope + "::" + keys.name();
    auto table = tables.find(enumeration);
    if (table == tables.end()) {
        QHash<QByteArray, int> ids;
        ids.reserve(keys.keyCount());
        // The first of two keys with one name wins, as in keyToValue.
        for (int i = keys.keyCount() - 1; i >= 0; --i)
            ids.insert(QByteArray(keys.key(i)), keys.value(i));
        table = tables.insert(enumeration, ids);
    }
    return table->value(key, -1);
}

} // namespace

QString RegisterKeys::name(const MeterModel &model, const int &id)
{
    const FamilyDescriptor *family = FamilyRegistry::find(model);
    if (!family)
        return QStringLiteral("Not Exist");
    const QMetaEnum e = family->keys;
    if (!e.isValid())
        return QString();
    return QString::fromLatin1(e.valueToKey(id));
}

int RegisterKeys::id(const MeterModel &model, const QString &name)
{
    const FamilyDescriptor *family = FamilyRegistry::find(model);
    if (!family)
        return 0;
    const QMetaEnum e = family->keys;
    if (!e.isValid() || name.isEmpty())
        return -1;
    return idOfKey(e, name.toUtf8());
}

int RegisterKeys::keyCount(const MeterModel &model)
{
    const FamilyDescriptor *family = FamilyRegistry::find(model);
    if (!family)
        return 0;
    const QMetaEnum e = family->keys;
    return e.isValid() ? e.keyCount() : 0;
}
