// The native viewer: the FLTK shell over the portable core. No argument is
// read (FLTK is not handed argv). The exit code is 0 when the window is closed
// or File > Exit chosen, and 1 when no display can be opened (X11, or
// Wayland where the toolkit speaks it).
#include "core/x87_precision.h"
#include "fltk/data_folder.h"
#include "fltk/main_window.h"
#include "fltk/toolkit.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>

static bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

int main()
{
    // Linux starts the x87 unit at 64-bit precision; the 32-bit build
    // computes on it, and its doubles must round as the other builds' do
    // (the scene sets it again before its own arithmetic).
    setX87DoublePrecision();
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
