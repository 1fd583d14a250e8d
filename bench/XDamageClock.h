#pragma once

// When the X server has drawn into a window, as the server reports it: a DAMAGE object on
// the window, whose reports a thread of its own takes in as they come and stamps with the
// time of their arrival. What the program has handed over counts once the server has
// carried it out, not when the program sent it.

#include <QElapsedTimer>

#include "bench/XServerConnection.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <sys/socket.h>
#include <thread>

class XDamageClock
{
public:
    ~XDamageClock()
    {
        if (!connection)
            return;
        if (reader.joinable()) {
            // The reader's wait ends with the connection.
            shutdown(xcb_get_file_descriptor(connection), SHUT_RDWR);
            reader.join();
        }
        xcb_disconnect(connection);
    }

    // Watches window on DISPLAY; clock is the one the times are taken of. False without a
    // server or its DAMAGE.
    bool open(uint32_t window, const QElapsedTimer &clock)
    {
        connection = XServerConnection::open();
        if (!connection || !XServerConnection::startDamage(connection, damageEvent))
            return false;
        // Every drawing request reports each rectangle it touched.
        xcb_damage_create(connection, xcb_generate_id(connection), window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        // A window of this connection only, the reader's mailbox.
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        mailbox = xcb_generate_id(connection);
        xcb_create_window(connection, 0, mailbox, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(connection);
        since = &clock;
        reader = std::thread([this] { read(); });
        return true;
    }

    // The ms of the clock at the last drawing reported by now: every drawing the server
    // carried out before this call is counted. Negative before any.
    double lastDrawnMs()
    {
        // A message to the reader through the server, which it takes in after every
        // report the server sent before.
        const int sent = ++markersSent;
        xcb_client_message_event_t marker{};
        marker.response_type = XCB_CLIENT_MESSAGE;
        marker.format = 32;
        marker.window = mailbox;
        marker.type = XCB_ATOM_NOTICE;
        xcb_send_event(connection, 0, mailbox, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&marker));
        xcb_flush(connection);
        while (markersRead.load() < sent)
            std::this_thread::yield();
        return lastDrawn.load() / 1e6;
    }
    // Drawing requests reported so far.
    int reports() const { return count.load(); }

private:
    void read()
    {
        while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == damageEvent) {
                lastDrawn = since->nsecsElapsed();
                ++count;
            } else if (type == XCB_CLIENT_MESSAGE) {
                ++markersRead;
            }
            free(event);
        }
    }

    xcb_connection_t *connection = nullptr;
    uint8_t damageEvent = 0;
    const QElapsedTimer *since = nullptr;
    std::thread reader;
    xcb_window_t mailbox = 0;
    int markersSent = 0;
    std::atomic<int> markersRead{0};
    std::atomic<qint64> lastDrawn{-1000000};
    std::atomic<int> count{0};
};
