#include "models/ovridcev/OvriDCEVRestrictor.h"

#include "models/ovridcev/OvriDCEVModbusDefs.h"

namespace {

const QVector<int> sectorIds = {OvriDCEVModbusDefs::LOG1_SEC, OvriDCEVModbusDefs::LOG2_SEC, OvriDCEVModbusDefs::LOG3_SEC};

} // namespace

OvriDCEVRestrictor::OvriDCEVRestrictor() = default;

OvriDCEVRestrictor::~OvriDCEVRestrictor() = default;

void OvriDCEVRestrictor::updateRestrictions(const RestrictionValues &values)
{
    remainingSpace = remainingSectors(values.watched, sectorIds);
}

void OvriDCEVRestrictor::initRestrictionTables()
{
    valueSet.logParameters = QVector<LogParameterList>(4);
    valueSet.watched.clear();
    for (int id : sectorIds)
        valueSet.watched.insert(id, QVariant());
}
