#pragma once

// Where the firmware update of one port stands while one of its tasks runs, or
// while its meter waits in the boot loader that a connect brought it into.
struct FirmwareUpdateState
{
    enum Stage {
        EnteringBootLoader, // the connect task: the meter is being brought into its boot loader
        Erasing,            // the write task, before its first data page
        Writing,            // the write task, sending data pages or its closing frames
        AwaitingWrite,      // connected to its boot loader, not written: the meter does not meter
    };

    int comNum = 0;
    Stage stage = EnteringBootLoader;
    float progress = 0; // percent of the image written (ComAdapter::progress)
};
