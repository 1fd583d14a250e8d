#pragma once

#include "view/CommonRestrictor.h"

// The register ids the VantrelX and VantrelM rules watch and write. Both
// families' enumerations give these keys the same ids; each family restrictor
// still takes them from its own enumeration.
struct VantrelRegisterIds
{
    int ct2Spec, bootVersion, pt1, pt2, ct1, ct2, ct41, ct42, inCalibFlag, independentEnable;
    int voltageWiring, currentWiring, realtimeReading, energyReading;
    int vIdIa, vIdIb, vIdIc, vIdIn, summation1Cha, summation2Cha;
    int io11Model, io21Model, io31Model, io12Model, io22Model, io32Model;
    int log1Sec, log2Sec, log3Sec;
    int inMode;

    // The ids for a family enumeration class (VantrelXV3ModbusDefs, VantrelMV4ModbusDefs).
    template <class Defs>
    static VantrelRegisterIds of()
    {
        return {Defs::CT2_SPEC,
                Defs::BOOT_VERSION,
                Defs::PT1,
                Defs::PT2,
                Defs::CT1,
                Defs::CT2,
                Defs::CT41,
                Defs::CT42,
                Defs::IN_CALIB_FLAG,
                Defs::INDEPENDENT_ENABLE,
                Defs::VOLTAGE_WIRING,
                Defs::CURRENT_WIRING,
                Defs::REALTIME_READING,
                Defs::ENERGY_READING,
                Defs::V_ID_IA,
                Defs::V_ID_IB,
                Defs::V_ID_IC,
                Defs::V_ID_IN,
                Defs::SUMMATION1_CHA,
                Defs::SUMMATION2_CHA,
                Defs::IO11_MODEL,
                Defs::IO21_MODEL,
                Defs::IO31_MODEL,
                Defs::IO12_MODEL,
                Defs::IO22_MODEL,
                Defs::IO32_MODEL,
                Defs::LOG1_SEC,
                Defs::LOG2_SEC,
                Defs::LOG3_SEC,
                Defs::IN_MODE};
    }
};

// The tables and rules shared by the VantrelX and VantrelM restrictors, which
// behave identically: the wiring and CT option tables, the evaluation of the
// watched registers and the implied writes of independent-wiring and
// voltage-wiring edits.
class VantrelRestrictor : public CommonRestrictor
{
    Q_OBJECT

public:
    explicit VantrelRestrictor(const VantrelRegisterIds &ids);
    ~VantrelRestrictor() override;

    int appendDependentWrites(QVector<ModbusValuePair> &writes) override;
    void updateRestrictions(const RestrictionValues &values) override;

    void initRestrictionTables();

    // The watched register ids, in table order.
    QVector<int> watchedIds() const;

private:
    VantrelRegisterIds m_ids;
};
