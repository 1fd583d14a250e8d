#pragma once

// Adds the OvriDC EV page model and edit rules to the family's descriptor.
void registerOvriDCEVViews();
