// A toolkit that speaks X11 only never takes a Wayland session.
#include "fltk/wayland_seat.h"

WaylandSeat waylandSessionSeat() { return WaylandSeat::noSession; }
