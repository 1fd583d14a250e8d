#pragma once

// The families built into the program. A program calls one of these once at start-up,
// before it connects a meter or opens a window.

// The descriptors with keys, register maps and texts: enough to connect, read and write
// (the simulated meter, communication-only tools).
void registerBuiltInFamilyMaps();
// The whole descriptors: maps, page models and edit rules (the program itself).
void registerBuiltInFamilies();
