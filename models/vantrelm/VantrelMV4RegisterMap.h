#pragma once

#include "meter/RegisterDefinition.h"

// The built-in VantrelM register map, keyed by VantrelMV4ModbusDefs::VantrelMV4Modbus.
// Each table is built on its first use (not while the program starts: it needs neither
// before a meter is connected or a page is made) and only read afterwards.
const RegisterMap &vantrelMV4RegisterMap();
// Firmware version text ("6.15") to the changes it brings.
const RegisterPatchMap &vantrelMV4RegisterPatches();
