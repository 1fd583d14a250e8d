#pragma once

#include "meter/RegisterDefinition.h"

// The built-in VantrelM register map, keyed by VantrelMV4ModbusDefs::VantrelMV4Modbus.
// Both tables are built by static initialisation and only read afterwards.
extern const RegisterMap vantrelMV4RegisterMap;
// Firmware version text ("6.15") to the changes it brings.
extern const RegisterPatchMap vantrelMV4RegisterPatches;
