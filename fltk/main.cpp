// The native viewer: the FLTK shell over the portable core. No argument is
// read (FLTK is not handed argv) and the exit code is always 0.
#include "fltk/main_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

int main()
{
    Fl_Window* window = createMainWindow();
    window->show();
    Fl::run();
    delete window;
    return 0;
}
