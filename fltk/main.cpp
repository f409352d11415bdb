// The native viewer: the FLTK shell over the portable core. No argument is
// read (FLTK is not handed argv). The exit code is 0 when the window is closed
// or File > Exit chosen, and 1 when no display can be opened (X11, or
// Wayland where the toolkit speaks it).
#include "fltk/data_folder.h"
#include "fltk/main_window.h"
#include "fltk/toolkit.h"
#include "fltk/wayland_seat.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

static bool backendIs(const char* name)
{
    const char* backend = std::getenv("FLTK_BACKEND");
    return backend && std::strcmp(backend, name) == 0;
}

// NOTE: FLTK 1.4.3 dies by SIGSEGV on a compositor that offers no wl_seat
// but a data device manager (Weston's headless back end): that global makes
// it allocate its seat record without the pointer's output list, which the
// output's first "done" event then walks. The viewer looks first, where FLTK
// would take Wayland (FLTK_BACKEND=wayland, or unset with XDG_RUNTIME_DIR
// set), and takes X11 instead when DISPLAY names one and the user did not ask
// for Wayland. False, after one line saying why, when no display is left.
static bool keepClearOfSeatlessWayland()
{
    const bool waylandWanted = backendIs("wayland") || (!isSet("FLTK_BACKEND") && isSet("XDG_RUNTIME_DIR"));
    if (!toolkitSpeaksWayland || !waylandWanted || waylandSessionSeat() != WaylandSeat::missing)
        return true;
    if (isSet("DISPLAY") && !backendIs("wayland")) {
        setenv("FLTK_BACKEND", "x11", 1);
        return true;
    }
    std::fputs(backendIs("wayland")
                   ? "vandrel: cannot use the Wayland session: its compositor offers no seat (no keyboard or pointer)\n"
                   : "vandrel: cannot use the Wayland session: its compositor offers no seat (no keyboard or pointer), "
                     "and DISPLAY is not set\n",
               stderr);
    return false;
}

int main()
{
    // The x87 unit stays at the precision Linux starts a process at (64
    // bits): the scene sets 53 bits around its own arithmetic only.
    // Without a display FLTK ends the program with exit code 1, naming the
    // display it could not open: a name that is empty when DISPLAY is unset.
    // An FLTK that speaks Wayland takes the session WAYLAND_DISPLAY names.
    if (!isSet("DISPLAY") && !(toolkitSpeaksWayland && isSet("WAYLAND_DISPLAY"))) {
        std::fputs(toolkitSpeaksWayland
                       ? "vandrel: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set\n"
                       : "vandrel: cannot open an X display: DISPLAY is not set\n",
                   stderr);
        return 1;
    }
    if (!keepClearOfSeatlessWayland())
        return 1;
    // Started from a terminal in a folder without pictures, the viewer shows
    // the installed ones (VANDREL_DATA_FOLDER, set by the build).
    enterDataFolderWithoutPictures(VANDREL_DATA_FOLDER);
    // The viewer reads no settings and writes no file.
    keepToolkitPreferenceFilesClosed();
    Fl_Window* window = createMainWindow();
    window->show();
    Fl::run();
    delete window;
    return 0;
}
