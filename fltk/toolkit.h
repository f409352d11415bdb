// What sets the FLTK releases the shell builds against apart, in one place:
// 1.3 speaks X11 only; 1.4 may speak Wayland as well (the build says), and
// then takes a Wayland session by itself when one is named, X11 otherwise
// (or when FLTK_BACKEND=x11 says so).
#pragma once

#include <FL/Enumerations.H>
#if FL_API_VERSION >= 10400
#include <FL/fl_config.h>
#endif

#ifdef FLTK_USE_WAYLAND
constexpr bool toolkitSpeaksWayland = true;
#else
constexpr bool toolkitSpeaksWayland = false;
#endif
