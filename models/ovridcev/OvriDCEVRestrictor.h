#pragma once

#include "view/CommonRestrictor.h"

// The restrictor of OvriDC EV meters: no watched registers, no option tables,
// no evaluation and no implied writes. Its MeterMode says independent wiring is
// unsupported and off and readings are shown as read (the family has no
// primary ratios to scale by).
class OvriDCEVRestrictor : public CommonRestrictor
{
    Q_OBJECT

public:
    OvriDCEVRestrictor();
    ~OvriDCEVRestrictor() override;

    void updateRestrictions(const RestrictionValues &values) override;

    void initRestrictionTables();
};
