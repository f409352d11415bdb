// Whether the Wayland session the toolkit would take offers a seat.
#pragma once

enum class WaylandSeat { noSession, present, missing };

// Connects as the toolkit would (WAYLAND_DISPLAY, else the compositor's
// default socket), reads the compositor's globals once and disconnects:
// noSession when no compositor answers, else whether any wl_seat is offered.
WaylandSeat waylandSessionSeat();
