#pragma once

// Adds the VantrelM edit rules to the family's descriptor. The family has no built-in
// page model yet, so its meter window shows empty menus.
void registerVantrelMViews();
