// What sets the FLTK releases the shell builds against apart, in one place:
// 1.3 speaks X11 only; 1.4 may speak Wayland as well (the build says), and
// then takes a Wayland session by itself when one is named, X11 otherwise
// (or when FLTK_BACKEND=x11 says so).
#pragma once

#include <FL/Enumerations.H>
#if FL_API_VERSION >= 10400
#include <FL/Fl_Preferences.H>
#include <FL/fl_config.h>
#endif

#ifdef FLTK_USE_WAYLAND
constexpr bool toolkitSpeaksWayland = true;
#else
constexpr bool toolkitSpeaksWayland = false;
#endif

// FLTK 1.4 can be told to keep its options' files, which it would read and
// write, out of the program; 1.3 has no such switch (and opens them only for
// the keyboard focus's look, which the shell's widgets do not ask for).
inline void keepToolkitPreferenceFilesClosed()
{
#if FL_API_VERSION >= 10400
    Fl_Preferences::file_access(Fl_Preferences::NONE);
#endif
}
