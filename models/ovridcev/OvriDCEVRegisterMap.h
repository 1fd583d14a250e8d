#pragma once

#include "meter/RegisterDefinition.h"

// The built-in OvriDC EV register map, keyed by OvriDCEVModbusDefs::OvriDCEVModbus
// (682 entries: every key but MODEL_NAME), and its patch map, which is empty.
extern const RegisterMap ovriDCEVRegisterMap;
extern const RegisterPatchMap ovriDCEVRegisterPatches;
