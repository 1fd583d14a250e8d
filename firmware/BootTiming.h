#pragma once

// Every fixed wait of the firmware update, in milliseconds. The boot loader's
// protocol is paced by these pauses, so the program always runs with the
// defaults; tests install a shorter profile through setBootTiming() so that the
// 20 s erase wait and the worker's result delays do not stretch a run.
struct BootTiming
{
    // Serial port layer.
    int settlePollMs = 10;   // input-settle poll interval
    int readIntervalMs = 10; // gap that ends a read

    // Boot-loader sequences.
    int commandPauseMs = 30; // after writing a command frame
    int dataPauseMs = 100;   // after writing a data frame
    int acceptPauseMs = 100; // after an accepted echo or identification
    int probeGapMs = 200;    // between the enter-boot stage and each 0xF2 probe
    int reopenPauseMs = 100; // between closing at 9600 and opening at 38400
    int eraseWaitMs = 20000; // after the erase acknowledgement
    int stepPauseMs = 100;   // after erase completion, last page, length and finish
    int pagePauseMs = 5;     // after each data page

    // Request worker.
    int connectStaggerMs = 1000;   // between the connect tasks of one request
    int progressPollMs = 2000;     // progress report interval
    int writeResultDelayMs = 5000; // from a write's end to its result handler
    int writeResultSleepMs = 2000; // sleep in the result handler before reporting
};

// The profile in force (the defaults unless a test replaced them).
const BootTiming &bootTiming();

// Replaces the profile; call before any firmware task starts.
void setBootTiming(const BootTiming &timing);
