#pragma once

#include "meter/RegisterDefinition.h"

// The built-in VantrelX register map, keyed by VantrelXV3ModbusDefs::VantrelXV3Modbus.
// Both tables are built by static initialisation and only read afterwards.
extern const RegisterMap vantrelXV3RegisterMap;
// Firmware version text ("6.08", "6.13", "6.15") to the changes it brings.
extern const RegisterPatchMap vantrelXV3RegisterPatches;
