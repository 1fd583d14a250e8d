#pragma once

// What the connect task of one port reports to the update window: anything but
// BootConnected is a failed connect.
enum BootConnectResult {
    BootConnected = 0,
    BootConnectFailed = 1,
    // The firmware file loaded but holds nothing to write: the port was never
    // opened for it.
    BootFileRefused = 2,
    // The port's line took no data: its first stalled write ended the connect.
    BootLineStalled = 3,
};
