#include "fltk/wayland_seat.h"

#include <wayland-client.h>

#include <cstring>

static void noteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t)
{
    if (std::strcmp(interface, wl_seat_interface.name) == 0)
        *static_cast<bool*>(data) = true;
}

static void ignoreGlobalRemoved(void*, wl_registry*, uint32_t) {}

static const wl_registry_listener registryListener = {noteGlobal, ignoreGlobalRemoved};

WaylandSeat waylandSessionSeat()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return WaylandSeat::noSession;
    bool seatSeen = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &seatSeen);
    // One round trip delivers every global the compositor offers now; a
    // connection that fails on the way counts as no session, as the toolkit's
    // own would fail.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered)
        return WaylandSeat::noSession;
    return seatSeen ? WaylandSeat::present : WaylandSeat::missing;
}
