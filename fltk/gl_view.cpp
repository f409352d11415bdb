#include "fltk/gl_view.h"

#include "core/app_state.h"
#include "core/view_keys.h"
#include "image/texture_lists.h"
#include "scene/frame.h"
#include "scene/projection.h"
#include "scene/render_state.h"

#include <FL/Fl.H>

GlView::GlView(int x, int y, int width, int height) : Fl_Gl_Window(x, y, width, height)
{
    // Double-buffered RGB with a depth buffer; under GLX the deepest depth
    // buffer the display offers is chosen.
    mode(FL_RGB8 | FL_DOUBLE | FL_DEPTH);
}

static void setUpNewContext()
{
    // The old lists died with the old context; a partial load must not leave
    // their names behind.
    appState.skyList = appState.waterList = appState.grassList = appState.rockList = 0;
    initRenderState();
    compileTextureLists();
}

void GlView::draw()
{
    // FLTK makes the context current before it calls draw and swaps the
    // buffers after it; it clears valid() on every size change and
    // context_valid() when it made the context anew. An area shrunk to
    // nothing (the window down to its menu bar) is drawn too, at height 0
    // with valid() cleared, so every size reaches the projection here.
    if (!context_valid())
        setUpNewContext();
    if (!valid())
        resizeProjection(pixel_w(), pixel_h());
    drawFrame();
}

static const ArrowKeyCodes arrowKeys = {FL_Up, FL_Down, FL_Left, FL_Right};

static bool isMenuKey(int key)
{
    // Alt, alone or with a letter, belongs to the menu bar's mnemonics, and
    // F10 to the menu bar (main_window.cpp), as on Windows where they arrive
    // as system keys and never as key presses.
    return key == FL_Alt_L || key == FL_Alt_R || key == FL_F + 10 || Fl::event_state(FL_ALT) != 0;
}

int GlView::handle(int event)
{
    switch (event) {
    case FL_FOCUS:
    case FL_UNFOCUS:
        return 1;  // takes the keyboard focus, so the keys come here
    case FL_PUSH:
        take_focus();
        return 1;
    case FL_KEYDOWN:
        if (isMenuKey(Fl::event_key()))
            return 0;
        turnView(viewKeyOf(static_cast<unsigned int>(Fl::event_key()), arrowKeys));
        redraw();
        return 1;
    default:
        return Fl_Gl_Window::handle(event);
    }
}
