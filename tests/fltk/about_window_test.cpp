// The native About window, opened through the viewer's own Help > About on its
// main window and read while it is open by a timeout that its loop runs: each
// line against what the same OpenGL and GLU report. Run on a display with
// GLX (VANDREL_ABOUT_CASE=glx), again with Mesa held to OpenGL 1.1 (gl11),
// in a Wayland session through EGL (wayland, with FLTK 1.4), and on a
// display without GLX (no-glx), where no context can be had and
// About must not call OpenGL at all: the program is linked with glGetString and
// glGetError wrapped (CMakeLists.txt), and the wrappers count the calls.
#include "core/opengl.h"
#include "core/resource_ids.h"
#include "fltk/main_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// OpenGL's own functions, counted while About is open.
extern "C" {
const GLubyte* __real_glGetString(GLenum name);
GLenum __real_glGetError();
}
static int openGlCalls = 0;
extern "C" const GLubyte* __wrap_glGetString(GLenum name)
{
    ++openGlCalls;
    return __real_glGetString(name);
}
extern "C" GLenum __wrap_glGetError()
{
    ++openGlCalls;
    return __real_glGetError();
}

namespace {

struct AboutTexts {
    bool seen = false;
    std::string texts[13];  // controls 1000 to 1012
    bool present[13] = {};
    int openGlCalls = 0;  // glGetString and glGetError calls while it opened
};

AboutTexts snapshot;

// The toolkit shows '&' and '@' doubled in a label as one.
std::string shownText(const char* label)
{
    std::string text;
    for (const char* c = label ? label : ""; *c; ++c) {
        text += *c;
        if ((*c == '&' || *c == '@') && c[1] == *c)
            ++c;
    }
    return text;
}

Fl_Window* aboutWindow()
{
    for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window))
        if (window->label() && std::string(window->label()) == "About OpenGL")
            return window;
    return nullptr;
}

void readAndClose(void*)
{
    Fl_Window* about = aboutWindow();
    if (!about) {
        Fl::repeat_timeout(0.05, readAndClose);
        return;
    }
    snapshot.seen = true;
    for (int i = 0; i < about->children(); ++i) {
        const Fl_Widget* child = about->child(i);
        const long id = child->argument();
        if (id >= 1000 && id <= 1012) {
            snapshot.present[id - 1000] = true;
            snapshot.texts[id - 1000] = shownText(child->label());
        }
    }
    about->hide();
}

std::string caseName()
{
    const char* name = std::getenv("VANDREL_ABOUT_CASE");
    return name ? name : "glx";
}

std::string text(const GLubyte* string) { return string ? reinterpret_cast<const char*>(string) : ""; }

std::string errorText(GLenum code) { return text(gluErrorString(code)); }

class AboutWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        mainWindow = createMainWindow();
        mainWindow->show();
        for (int i = 0; i < mainWindow->children(); ++i) {
            if (mainWindow->child(i)->as_gl_window())
                glArea = mainWindow->child(i)->as_gl_window();
            else if (auto* bar = dynamic_cast<Fl_Menu_Bar*>(mainWindow->child(i)))
                menuBar = bar;
        }
        // The first frame makes the area's context.
        for (int i = 0; i < 100 && glArea && glArea->shown() && !glArea->context(); ++i)
            Fl::wait(0.05);
    }
    static void TearDownTestSuite()
    {
        mainWindow->hide();
        delete mainWindow;
    }
    void SetUp() override
    {
        ASSERT_NE(glArea, nullptr);
        ASSERT_NE(menuBar, nullptr);
        makeAreaCurrent();
        while (glGetError() != GL_NO_ERROR && caseName() != "no-glx") {
        }
    }
    // What the test compares with is read from the area's context, as About
    // reads it, or with none current where the display has no OpenGL.
    static void makeAreaCurrent()
    {
        if (glArea->shown())
            glArea->make_current();
    }
    static AboutTexts openAboutThroughTheMenu()
    {
        snapshot = AboutTexts {};
        Fl::add_timeout(0.05, readAndClose);
        openGlCalls = 0;
        // As the menu does when the item is chosen; returns when About has closed.
        menuBar->find_item("&Help/&About")->do_callback(menuBar);
        snapshot.openGlCalls = openGlCalls;
        Fl::remove_timeout(readAndClose);
        makeAreaCurrent();
        return snapshot;
    }

    static Fl_Window* mainWindow;
    static Fl_Gl_Window* glArea;
    static Fl_Menu_Bar* menuBar;
};

Fl_Window* AboutWindow::mainWindow = nullptr;
Fl_Gl_Window* AboutWindow::glArea = nullptr;
Fl_Menu_Bar* AboutWindow::menuBar = nullptr;

TEST_F(AboutWindow, ShowsTheStringsOfTheAreasContextOrEmptyTextsWithoutOne)
{
    const AboutTexts about = openAboutThroughTheMenu();
    ASSERT_TRUE(about.seen);
    const int ids[] = {TEXT_GL_VENDOR,     TEXT_GL_RENDERER, TEXT_GL_VERSION,
                       TEXT_GL_EXTENSIONS, TEXT_GLU_VERSION, TEXT_GLU_EXTENSIONS};
    for (int id : ids)
        ASSERT_TRUE(about.present[id - 1000]) << id;
    EXPECT_FALSE(about.present[4]) << "there is no control 1004";
    EXPECT_EQ(about.texts[TEXT_GL_VENDOR - 1000], text(glGetString(GL_VENDOR)));
    EXPECT_EQ(about.texts[TEXT_GL_RENDERER - 1000], text(glGetString(GL_RENDERER)));
    EXPECT_EQ(about.texts[TEXT_GL_VERSION - 1000], text(glGetString(GL_VERSION)));
    EXPECT_EQ(about.texts[TEXT_GL_EXTENSIONS - 1000], text(glGetString(GL_EXTENSIONS)));
    EXPECT_EQ(about.texts[TEXT_GLU_VERSION - 1000], text(gluGetString(GLU_VERSION)));
    EXPECT_EQ(about.texts[TEXT_GLU_EXTENSIONS - 1000], text(gluGetString(GLU_EXTENSIONS)));
    // GLU answers with or without a context.
    EXPECT_FALSE(about.texts[TEXT_GLU_VERSION - 1000].empty());

    const std::string name = caseName();
    if (name == "no-glx") {
        EXPECT_FALSE(glArea->shown()) << "this display was to have no GLX";
        for (int id : {TEXT_GL_VENDOR, TEXT_GL_RENDERER, TEXT_GL_VERSION, TEXT_GL_EXTENSIONS})
            EXPECT_EQ(about.texts[id - 1000], "") << id;
        EXPECT_EQ(about.openGlCalls, 0) << "OpenGL called with no context current";
    } else {
        EXPECT_GE(about.openGlCalls, 5) << "the report reads the context's strings and errors";
        EXPECT_TRUE(glArea->shown() && glArea->context());
        EXPECT_NE(about.texts[TEXT_GL_VENDOR - 1000].find("Mesa"), std::string::npos);
        EXPECT_FALSE(about.texts[TEXT_GL_RENDERER - 1000].empty());
        if (name == "wayland") {
            // No X server to fall back on: the context is EGL's, on Wayland.
            EXPECT_EQ(std::getenv("DISPLAY"), nullptr);
            EXPECT_NE(std::getenv("WAYLAND_DISPLAY"), nullptr);
        }
        if (name == "gl11") {
            EXPECT_EQ(about.texts[TEXT_GL_VERSION - 1000].rfind("1.1 ", 0), 0u) << about.texts[TEXT_GL_VERSION - 1000];
        }
    }
}

TEST_F(AboutWindow, TheErrorLinesAreWhatGlGetErrorGives)
{
    // With a context no error is pending now; without one there is none to
    // read: one line, "no error", either way.
    const AboutTexts about = openAboutThroughTheMenu();
    ASSERT_TRUE(about.seen);
    for (int line = 0; line < 6; ++line) {
        ASSERT_TRUE(about.present[TEXT_ERROR_FIRST - 1000 + line]) << line;
        EXPECT_EQ(about.texts[TEXT_ERROR_FIRST - 1000 + line], line < 1 ? errorText(GL_NO_ERROR) : "") << line;
    }
}

TEST_F(AboutWindow, APendingErrorIsShownOnceThenCleared)
{
    if (caseName() == "no-glx")
        GTEST_SKIP() << "no context to record an error in";
    glEnable(0x1234);  // not a capability: records GL_INVALID_ENUM
    const AboutTexts first = openAboutThroughTheMenu();
    ASSERT_TRUE(first.seen);
    EXPECT_EQ(first.texts[TEXT_ERROR_FIRST - 1000], errorText(GL_INVALID_ENUM));
    EXPECT_EQ(first.texts[TEXT_ERROR_FIRST - 1000 + 1], errorText(GL_NO_ERROR));
    EXPECT_EQ(first.texts[TEXT_ERROR_FIRST - 1000 + 2], "");
    const AboutTexts second = openAboutThroughTheMenu();
    EXPECT_EQ(second.texts[TEXT_ERROR_FIRST - 1000], errorText(GL_NO_ERROR));
    EXPECT_EQ(second.texts[TEXT_ERROR_FIRST - 1000 + 1], "");
}

}  // namespace
