#pragma once

#include "view/VantrelRestrictor.h"

// The restrictor of VantrelM (V4) meters; it behaves as the VantrelX one.
class VantrelMV4Restrictor : public VantrelRestrictor
{
    Q_OBJECT

public:
    VantrelMV4Restrictor();
    ~VantrelMV4Restrictor() override;

    void initRestrictionTables();
};
