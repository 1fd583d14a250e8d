#pragma once

// Adds the VantrelX page model and edit rules to the family's descriptor.
void registerVantrelXViews();
