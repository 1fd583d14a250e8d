#pragma once

// Registers the program's icons (":/Resource/Icons/...", ":/Tick"). The resources are
// compiled into the shell library, which a program or test links statically, so they
// must be registered before the first window asks for an icon. Safe to call more than once.
void initializeAppResources();
