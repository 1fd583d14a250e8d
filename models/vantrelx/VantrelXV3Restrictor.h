#pragma once

#include "view/VantrelRestrictor.h"

// The restrictor of VantrelX (V3) meters.
class VantrelXV3Restrictor : public VantrelRestrictor
{
    Q_OBJECT

public:
    VantrelXV3Restrictor();
    ~VantrelXV3Restrictor() override;

    void initRestrictionTables();
};
