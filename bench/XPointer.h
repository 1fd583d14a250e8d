#pragma once

// The mouse of the benchmarks that click the program's windows: pointer motion and
// button clicks sent through the X server (XTEST), which hands them to the program as
// it hands over a real mouse's, through the program's own event handling.

#include <QPoint>

#include "bench/XServerConnection.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

class XPointer
{
public:
    ~XPointer()
    {
        if (connection)
            xcb_disconnect(connection);
    }

    // False without an X server.
    bool open()
    {
        connection = XServerConnection::open();
        if (!connection)
            return false;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        return true;
    }

    // at: a point of the screen (the program's windows lie unframed on the root window).
    void moveTo(const QPoint &at)
    {
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(at.x()), int16_t(at.y()),
                            0);
        xcb_flush(connection);
    }

    void click()
    {
        xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection);
    }

private:
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
};
