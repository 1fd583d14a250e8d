#pragma once

#include "meter/RegisterDefinition.h"

// The built-in VantrelX register map, keyed by VantrelXV3ModbusDefs::VantrelXV3Modbus.
// Each table is built on its first use (not while the program starts: it needs neither
// before a meter is connected or a page is made) and only read afterwards.
const RegisterMap &vantrelXV3RegisterMap();
// Firmware version text ("6.08", "6.13", "6.15") to the changes it brings.
const RegisterPatchMap &vantrelXV3RegisterPatches();
