#pragma once

#include "view/CommonRestrictor.h"

// The restrictor of OvriDC EV meters: no option tables and no implied writes. It
// watches only the sector registers of data logs 1 to 3, whose free sectors the
// data-log setting pages show as the other families' do. Its MeterMode says
// independent wiring is unsupported and off and readings are shown as read (the
// family has no primary ratios to scale by).
class OvriDCEVRestrictor : public CommonRestrictor
{
    Q_OBJECT

public:
    OvriDCEVRestrictor();
    ~OvriDCEVRestrictor() override;

    void updateRestrictions(const RestrictionValues &values) override;

    void initRestrictionTables();
};
