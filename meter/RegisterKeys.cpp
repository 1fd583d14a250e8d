#include "meter/RegisterKeys.h"

#include "meter/FamilyDescriptor.h"

#include <QByteArray>
#include <QHash>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>

#include <map>

namespace {

// Both directions of one enumeration's conversion, as tables. QMetaEnum::keyToValue and
// valueToKey compare with each key in turn, and an enumeration has thousands of keys:
// loading a family's Parse file looks up thousands of names, and the per-value debug
// output names every register of every read.
struct KeyTables
{
    QHash<QByteArray, int> ids;
    QHash<int, QString> names;
};

// The tables of an enumeration, made at its first look-up and never changed afterwards.
// An enumeration is known by its name's address in the meta-data, which is one for every
// copy of its QMetaEnum; the map's nodes stay where they are, so a reference stays valid
// after the lock is released.
const KeyTables &tablesOf(const QMetaEnum &keys)
{
    static QMutex mutex;
    static std::map<const char *, KeyTables> tables;
    QMutexLocker lock(&mutex);
    const auto found = tables.find(keys.name());
    if (found != tables.end())
        return found->second;
    KeyTables &made = tables[keys.name()];
    made.ids.reserve(keys.keyCount());
    made.names.reserve(keys.keyCount());
    // Of two keys with one name, or one value, the first wins, as in the QMetaEnum calls.
    for (int i = keys.keyCount() - 1; i >= 0; --i) {
        made.ids.insert(QByteArray(keys.key(i)), keys.value(i));
        made.names.insert(keys.value(i), QString::fromLatin1(keys.key(i)));
    }
    return made;
}

// Like keyToValue, a name may carry the enumeration's class as its scope ("Class::KEY").
int idOfKey(const QMetaEnum &keys, const QByteArray &name)
{
    QByteArray key = name;
    const int colons = name.lastIndexOf("::");
    if (colons >= 0) {
        // An empty scope is no scope.
        if (colons > 0 && name.left(colons) != QByteArray(keys.scope()))
            return -1;
        key = name.mid(colons + 2);
    }
    return tablesOf(keys).ids.value(key, -1);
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
    return tablesOf(e).names.value(id);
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
