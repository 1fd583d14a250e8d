#pragma once

// Every wait of the firmware update, in milliseconds. The boot loader's protocol
// is paced by these pauses, so the program always runs with the defaults; tests
// install a shorter profile through setBootTiming() so that the 20 s erase wait
// and the result delays do not stretch a run.
//
// A pause after a frame is the earliest moment its reply is looked for; the reply
// is then awaited up to its time-out, counted from the frame's write (or, for the
// erase completion, from the end of the erase wait), and taken as soon as it is
// complete. The boot-loader sequences sleep their pool thread through the pauses;
// the result delays are timers in the GUI thread.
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

    // Reply time-outs: how long a reply may take, from its frame's write.
    int enterBootReplyTimeoutMs = 300; // a meter's echo at one rate of the enter-boot search
    int commandReplyTimeoutMs = 1000;  // a boot-loader command's reply
    int pageReplyTimeoutMs = 2000;     // a data page's echo

    // The update tasks (FirmwareUpdateTasks).
    int connectStaggerMs = 1000;   // between the connect tasks of one request
    int progressPollMs = 2000;     // progress report interval (a sleep of the progress task)
    int writeResultDelayMs = 5000; // from a write's end to its result handler (a timer)
    int writeResultGapMs = 2000;   // from that handler, and from the result before, to the report (a timer)
};

// The profile in force (the defaults unless a test replaced them).
const BootTiming &bootTiming();

// Replaces the profile; call before any firmware task starts.
void setBootTiming(const BootTiming &timing);
