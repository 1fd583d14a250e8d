#pragma once

// Sees, as the X server sees it, when a program's first window shows its first frame:
// every top-level window created after open() gets a DAMAGE object, and the first damage
// reported on one that is mapped is the moment the server has drawn what the program
// handed over and flushed. No polling: the server reports it.

#include <QElapsedTimer>

#include "bench/XServerConnection.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <poll.h>
#include <set>

class XFrameWatch
{
public:
    ~XFrameWatch()
    {
        if (connection)
            xcb_disconnect(connection);
    }

    // Connects to DISPLAY and starts watching; false without a server or its DAMAGE.
    bool open()
    {
        connection = XServerConnection::open();
        if (!connection || !XServerConnection::startDamage(connection, damageEvent))
            return false;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        return true;
    }

    // Waits for the first frame of a window created since the last call; the ms of
    // since at that moment, negative after timeoutMs.
    double waitFirstFrame(const QElapsedTimer &since, int timeoutMs)
    {
        mapped.clear();
        while (since.elapsed() < timeoutMs) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                const bool drawn = handle(event);
                free(event);
                if (drawn)
                    return since.nsecsElapsed() / 1e6;
            }
            pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&fd, 1, 10);
        }
        return -1;
    }

private:
    // True when the event reports the first frame.
    bool handle(const xcb_generic_event_t *event)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            if (created->parent == root) {
                xcb_damage_create(connection, xcb_generate_id(connection), created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(connection);
            }
        } else if (type == XCB_MAP_NOTIFY) {
            mapped.insert(reinterpret_cast<const xcb_map_notify_event_t *>(event)->window);
        } else if (type == damageEvent) {
            return mapped.count(reinterpret_cast<const xcb_damage_notify_event_t *>(event)->drawable) > 0;
        }
        return false;
    }

    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    uint8_t damageEvent = 0;
    std::set<xcb_window_t> mapped;
};
