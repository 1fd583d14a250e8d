#pragma once

// The benchmarks' own connection to the X server of DISPLAY, and the DAMAGE
// extension the frame watches need: the server itself reports when it has drawn.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace XServerConnection {

// The connection to DISPLAY, or null without a server (nothing is left open then).
inline xcb_connection_t *open()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return connection;
}

// Sets the code of the server's damage-notify events and announces the version the
// watches speak; false when the server has no DAMAGE.
inline bool startDamage(xcb_connection_t *connection, uint8_t &damageEvent)
{
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!damage || !damage->present)
        return false;
    damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
    return true;
}

} // namespace XServerConnection
