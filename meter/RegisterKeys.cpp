#include "meter/RegisterKeys.h"

#include "models/ovridcev/OvriDCEVModbusDefs.h"

#ifdef QV_HAVE_VANTRELX
#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#endif
#ifdef QV_HAVE_VANTRELM
#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#endif

#include <QMetaEnum>

namespace {

// The family's enumeration; invalid for a model outside 0 to 2 (or a family not built in).
QMetaEnum familyEnum(const MeterModel &model)
{
    switch (model) {
#ifdef QV_HAVE_VANTRELX
    case 0:
        return QMetaEnum::fromType<VantrelXV3ModbusDefs::VantrelXV3Modbus>();
#endif
#ifdef QV_HAVE_VANTRELM
    case 1:
        return QMetaEnum::fromType<VantrelMV4ModbusDefs::VantrelMV4Modbus>();
#endif
    case 2:
        return QMetaEnum::fromType<OvriDCEVModbusDefs::OvriDCEVModbus>();
    default:
        return QMetaEnum();
    }
}

bool isFamily(const MeterModel &model)
{
    return model >= 0 && model <= 2;
}

} // namespace

QString RegisterKeys::name(const MeterModel &model, const int &id)
{
    if (!isFamily(model))
        return QStringLiteral("Not Exist");
    const QMetaEnum e = familyEnum(model);
    if (!e.isValid())
        return QString();
    return QString::fromLatin1(e.valueToKey(id));
}

int RegisterKeys::id(const MeterModel &model, const QString &name)
{
    if (!isFamily(model))
        return 0;
    const QMetaEnum e = familyEnum(model);
    if (!e.isValid() || name.isEmpty())
        return -1;
    bool ok = false;
    const int value = e.keyToValue(name.toUtf8().constData(), &ok);
    return ok ? value : -1;
}

int RegisterKeys::keyCount(const MeterModel &model)
{
    if (!isFamily(model))
        return 0;
    const QMetaEnum e = familyEnum(model);
    return e.isValid() ? e.keyCount() : 0;
}
