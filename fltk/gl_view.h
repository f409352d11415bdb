// The main window's OpenGL area. FLTK delivers its events by virtual calls,
// so this is a class, one of the shell's two (About's OK button is the
// other); each override hands its event to the portable code.
#pragma once

#include <FL/Fl_Gl_Window.H>

class GlView : public Fl_Gl_Window {
public:
    GlView(int x, int y, int width, int height);
    void draw() override;
    int handle(int event) override;
};
