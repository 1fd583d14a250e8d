#pragma once

#if defined(__linux__)
#include <pthread.h>
#endif

// Loads the system's font configuration (fontconfig: its XML files and the font cache) on a
// thread of its own while QApplication connects to the display. Qt loads it itself, in the
// GUI thread, when the first widget measures a text (3.5 to 5 ms here). fontconfig keeps one
// configuration per process and is thread-safe, so the one loaded here is the one Qt uses.
//
// The loader starts on another processor than the one start() runs on, where the machine
// lets the program use more than one: a new thread is otherwise placed on its creator's
// processor and shares it with the GUI thread until the scheduler moves it, on a virtual
// machine many milliseconds later, and the two take turns instead of running side by side.
//
// start() after the program's own changes to the environment (the loading reads it) and
// finish() before the font database is first used (the program's fonts, the first widget):
// Qt would load a configuration that is still loading a second time.
class FontConfigWarmUp
{
public:
    FontConfigWarmUp() = default;
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;
    ~FontConfigWarmUp() { finish(); }

    // Starts the loading (Linux only). It is left to Qt when DESKTOP_STARTUP_ID is set:
    // Qt removes that variable from the environment while it connects to the display, which
    // a thread reading the environment must not see half done. True when it started.
    bool start();
    // Waits until the loading has ended; returns at once when it was not started.
    void finish();

private:
#if defined(__linux__)
    pthread_t loader{};
    bool loading = false;
#endif
};
