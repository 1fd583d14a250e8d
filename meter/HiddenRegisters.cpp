#include "meter/HiddenRegisters.h"

#include "meter/RegisterKeys.h"

namespace HiddenRegisters {

QString mask() { return QStringLiteral("****"); }

bool isHidden(const MeterModel &model, int registerId)
{
    return RegisterKeys::name(model, registerId) == QLatin1String("PASSWORD");
}

QVariant shown(const MeterModel &model, int registerId, const QVariant &value)
{
    return isHidden(model, registerId) ? QVariant(mask()) : value;
}

} // namespace HiddenRegisters
