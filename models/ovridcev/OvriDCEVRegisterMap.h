#pragma once

#include "meter/RegisterDefinition.h"

// The built-in OvriDC EV register map, keyed by OvriDCEVModbusDefs::OvriDCEVModbus
// (682 entries: every key but MODEL_NAME), and its patch map, which is empty. The map is
// built on its first use and only read afterwards.
const RegisterMap &ovriDCEVRegisterMap();
const RegisterPatchMap &ovriDCEVRegisterPatches();
