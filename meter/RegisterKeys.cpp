#include "meter/RegisterKeys.h"

#include "meter/FamilyDescriptor.h"

#include <QMetaEnum>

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
    bool ok = false;
    const int value = e.keyToValue(name.toUtf8().constData(), &ok);
    return ok ? value : -1;
}

int RegisterKeys::keyCount(const MeterModel &model)
{
    const FamilyDescriptor *family = FamilyRegistry::find(model);
    if (!family)
        return 0;
    const QMetaEnum e = family->keys;
    return e.isValid() ? e.keyCount() : 0;
}
