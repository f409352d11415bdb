// The native viewer: the FLTK shell over the portable core. No argument is
// read (FLTK is not handed argv). The exit code is 0 when the window is closed
// or File > Exit chosen, and 1 when no display can be opened (X11, or
// Wayland where the toolkit speaks it).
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
