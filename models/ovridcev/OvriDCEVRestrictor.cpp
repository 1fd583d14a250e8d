#include "models/ovridcev/OvriDCEVRestrictor.h"

OvriDCEVRestrictor::OvriDCEVRestrictor() = default;

OvriDCEVRestrictor::~OvriDCEVRestrictor() = default;

void OvriDCEVRestrictor::updateRestrictions(const RestrictionValues & /*values*/)
{
}

void OvriDCEVRestrictor::initRestrictionTables()
{
    valueSet.logParameters = QVector<LogParameterList>(4);
    valueSet.watched.clear();
}
