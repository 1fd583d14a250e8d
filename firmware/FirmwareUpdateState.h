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
        // Not connected, but its meter answered as its boot loader: it waits there.
        ConnectEnded, // the Connect was ended
        ConnectFailed,
        WriteFailed, // the write failed, after the erase or before: no complete firmware
        // Not connected: part of a boot loader's reply came before the line went (an
        // adapter pulled), so the meter may wait there.
        ConnectCut,
    };

    // The meter waits in its boot loader and no task of its port runs.
    bool leftInBootLoader() const { return stage >= AwaitingWrite; }

    int comNum = 0;
    Stage stage = EnteringBootLoader;
    float progress = 0; // percent of the image written (ComAdapter::progress)
};
