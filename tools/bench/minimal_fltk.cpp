// minimal_fltk: the least an FLTK OpenGL program does before its first
// frame, the floor of the native viewer's start-up in scripts/bench.sh, as
// minimal_gl is the Windows build's. The same toolkit, window size and
// position and OpenGL area (double-buffered RGB with a depth buffer, where
// the viewer has it below its menu bar); a context made when the area is
// first drawn, and one cleared frame. It then waits for a close request.
//   minimal_fltk [--menu]   (--menu: with the viewer's menu bar, to show its cost)
#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>

#include <cstring>

namespace {

class ClearedArea : public Fl_Gl_Window {
public:
    ClearedArea(int x, int y, int width, int height) : Fl_Gl_Window(x, y, width, height)
    {
        mode(FL_RGB8 | FL_DOUBLE | FL_DEPTH);
    }
    void draw() override
    {
        // Not black, so that a watcher sees the frame arrive.
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

void onQuit(Fl_Widget* widget, void*) { widget->window()->hide(); }

}  // namespace

int main(int argc, char** argv)
{
    const bool withMenu = argc > 1 && std::strcmp(argv[1], "--menu") == 0;
    const int size = 400;
    const int menuHeight = 25;
    Fl_Window* window = new Fl_Window(50, 50, size, size, "Vandrel minimal FLTK GL");
    if (withMenu) {
        Fl_Menu_Bar* menuBar = new Fl_Menu_Bar(0, 0, size, menuHeight);
        menuBar->add("&File/E&xit", 0, onQuit);
        menuBar->add("&Help/&About", 0, nullptr);
    }
    ClearedArea* area = new ClearedArea(0, menuHeight, size, size - menuHeight);
    window->end();
    window->resizable(area);
    window->show();
    Fl::run();
    delete window;
    return 0;
}
