#include "fltk/main_window.h"

#include "fltk/about_window.h"
#include "fltk/gl_view.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>

static GlView* glView = nullptr;
static Fl_Menu_Bar* menuBar = nullptr;

static void endProgram(Fl_Window* window)
{
    // The OpenGL area goes first, so its context is released before its
    // parent disappears; the event loop then ends with no window shown.
    glView->hide();
    window->hide();
}

static void onExit(Fl_Widget* menu, void*) { endProgram(menu->window()); }

static void onAbout(Fl_Widget*, void*)
{
    // The report reads the context the frames are drawn with. A display with
    // no OpenGL visual leaves the area unshown and without a context, and
    // FLTK cannot make one then: OpenGL must not be called with none current.
    bool contextCurrent = false;
    if (glView->shown()) {
        glView->make_current();
        contextCurrent = glView->context() != nullptr;
    }
    runAboutWindow(glView->x_root(), glView->y_root(), contextCurrent);
}

static void onClose(Fl_Widget* window, void*)
{
    // FLTK also sends Escape here when no widget took it; only the close box
    // ends the program.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
        return;
    endProgram(static_cast<Fl_Window*>(window));
}

// F10 opens the menu bar, as on Windows, where it is a system key that moves
// to the menu bar and never arrives as a key press: here it opens the File
// menu, as Alt+F does. The OpenGL area leaves it to the toolkit, which offers
// it to every widget as a shortcut, and then here. While About is open the
// main window takes no keys.
static int onUnusedEvent(int event)
{
    if (event != FL_SHORTCUT || Fl::event_key() != FL_F + 10 || Fl::modal() ||
        Fl::event_state(FL_CTRL | FL_ALT | FL_META))
        return 0;
    const Fl_Menu_Item* file = menuBar->menu();
    menuBar->picked(file->pulldown(menuBar->x(), menuBar->y(), menuBar->w(), menuBar->h(), file, menuBar, nullptr, 1));
    return 1;
}

Fl_Window* createMainWindow()
{
    const int size = 400;
    const int menuHeight = 25;
    Fl_Window* window = new Fl_Window(50, 50, size, size, "Vandrel");
    menuBar = new Fl_Menu_Bar(0, 0, size, menuHeight);
    // Mnemonics only: no accelerator keys.
    menuBar->add("&File/E&xit", 0, onExit);
    menuBar->add("&Help/&About", 0, onAbout);
    menuBar->clear_visible_focus();
    glView = new GlView(0, menuHeight, size, size - menuHeight);
    window->end();
    window->resizable(glView);
    // As small as the menu bar alone: the OpenGL area may shrink to nothing.
    window->size_range(menuHeight, menuHeight);
    window->callback(onClose);
    Fl::add_handler(onUnusedEvent);
    return window;
}
