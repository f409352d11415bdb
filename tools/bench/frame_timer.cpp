// Times a viewer's frames as the X server sees them, without capturing the
// screen: the server's damage reports tell when a program draws.
//   frame_timer launch RUNS TITLE X Y RRGGBB FOLDER PROGRAM [ARGS...]
//     milliseconds from starting PROGRAM in FOLDER to the drawing after which
//     the screen point (X, Y) shows the colour RRGGBB (give the first frame's
//     colour there, from a headless render): a window's background filled in
//     before the first frame does not count. Then closes the window titled
//     TITLE as its close box does (WM_DELETE_WINDOW) and waits for the
//     program to end. One line per run.
//   frame_timer keys PRESSES X Y
//     milliseconds from a Right key press (XTest) to the next drawing over
//     the screen point (X, Y); the viewer must have the keyboard focus. One
//     line per press.
// Only the damage reports are waited on; the one pixel is read when a report
// covers it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct XServer {
    Display* display = nullptr;
    Window root = 0;
    int damageEvent = 0;
};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Window findWindow(Display* display, Window under, const char* title)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name && std::strcmp(name, title) == 0 &&
            XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            found = children[i];
        if (name)
            XFree(name);
        if (!found)
            found = findWindow(display, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

struct Point {
    int x, y;
};

unsigned long pixelAt(const XServer& screen, Point p)
{
    XImage* image = XGetImage(screen.display, screen.root, p.x, p.y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

// Within a few levels per channel: the screen and the headless render may
// round a shade differently.
bool nearColour(unsigned long pixel, unsigned long rgb)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((rgb >> shift) & 0xFF);
        if (std::abs(a - b) > 6)
            return false;
    }
    return true;
}

bool covers(const XDamageNotifyEvent& damage, Point p)
{
    return p.x >= damage.area.x && p.x < damage.area.x + damage.area.width && p.y >= damage.area.y &&
        p.y < damage.area.y + damage.area.height;
}

void drain(Display* display)
{
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

// Waits (at most timeoutMs) for a damage report over point p, and when
// wanted is not negative, one after which p shows that colour; true when one
// came.
bool waitForDrawing(const XServer& screen, Point p, long wanted, double timeoutMs, Clock::time_point since)
{
    while (msSince(since) < timeoutMs) {
        while (XPending(screen.display)) {
            XEvent event;
            XNextEvent(screen.display, &event);
            if (event.type == screen.damageEvent + XDamageNotify &&
                covers(*reinterpret_cast<XDamageNotifyEvent*>(&event), p) &&
                (wanted < 0 || nearColour(pixelAt(screen, p), static_cast<unsigned long>(wanted))))
                return true;
        }
        usleep(200);
    }
    return false;
}

void closeWindow(Display* display, Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Paints the point black for a moment with a small window of our own, so that
// what an earlier program left in the frame buffer there cannot pass for a
// new frame (a window without a background shows the old pixels).
void blank(const XServer& screen, Point p)
{
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(screen.display, DefaultScreen(screen.display));
    Window cover = XCreateWindow(screen.display, screen.root, p.x - 8, p.y - 8, 16, 16, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(screen.display, cover);
    XSync(screen.display, False);
    usleep(20000);
    XDestroyWindow(screen.display, cover);
    XSync(screen.display, False);
}

// Waits for the program to end, at most 30 s; then it is killed.
void reap(pid_t pid)
{
    int status = 0;
    for (int i = 0; i < 3000; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

pid_t start(const char* folder, char** argv)
{
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(folder) != 0)
            _exit(127);
        execvp(argv[0], argv);
        _exit(127);
    }
    return pid;
}

int launch(const XServer& screen, int runs, const char* title, Point p, long colour, const char* folder, char** argv)
{
    for (int run = 0; run < runs; ++run) {
        blank(screen, p);
        drain(screen.display);
        const Clock::time_point t0 = Clock::now();
        const pid_t pid = start(folder, argv);
        const bool drawn = waitForDrawing(screen, p, colour, 60000, t0);
        const double ms = msSince(t0);
        Window window = 0;
        while (!window && msSince(t0) < 70000) {
            window = findWindow(screen.display, screen.root, title);
            if (!window)
                usleep(10000);
        }
        if (window)
            closeWindow(screen.display, window);
        reap(pid);
        if (!drawn) {
            std::fprintf(stderr, "frame_timer: no frame from %s\n", argv[0]);
            return 1;
        }
        std::printf("%.2f\n", ms);
        std::fflush(stdout);
        usleep(300000);  // the screen under the closed window settles
    }
    return 0;
}

int keys(const XServer& screen, int presses, Point p)
{
    const KeyCode right = XKeysymToKeycode(screen.display, XK_Right);
    for (int i = 0; i < presses; ++i) {
        usleep(100000);
        drain(screen.display);
        const Clock::time_point t0 = Clock::now();
        XTestFakeKeyEvent(screen.display, right, True, CurrentTime);
        XTestFakeKeyEvent(screen.display, right, False, CurrentTime);
        XFlush(screen.display);
        if (!waitForDrawing(screen, p, -1, 5000, t0)) {
            std::fprintf(stderr, "frame_timer: no repaint after press %d\n", i + 1);
            return 1;
        }
        std::printf("%.2f\n", msSince(t0));
        std::fflush(stdout);
    }
    return 0;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: frame_timer launch RUNS TITLE X Y RRGGBB FOLDER PROGRAM [ARGS...]\n"
                 "       frame_timer keys PRESSES X Y\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
        return usage();
    XServer screen;
    screen.display = XOpenDisplay(nullptr);
    int damageError = 0, xtestEvent = 0, xtestError = 0, major = 0, minor = 0;
    if (!screen.display || !XDamageQueryExtension(screen.display, &screen.damageEvent, &damageError) ||
        !XTestQueryExtension(screen.display, &xtestEvent, &xtestError, &major, &minor)) {
        std::fprintf(stderr, "frame_timer: needs an X display with the DAMAGE and XTEST extensions\n");
        return 1;
    }
    screen.root = DefaultRootWindow(screen.display);
    // Every drawing anywhere on the screen, as rectangles in root coordinates.
    XDamageCreate(screen.display, screen.root, XDamageReportRawRectangles);
    const int count = std::atoi(argv[2]);
    int rc = 2;
    if (std::strcmp(argv[1], "launch") == 0 && argc >= 9)
        rc = launch(screen, count, argv[3], Point {std::atoi(argv[4]), std::atoi(argv[5])},
                    std::strtol(argv[6], nullptr, 16), argv[7], argv + 8);
    else if (std::strcmp(argv[1], "keys") == 0 && argc == 5)
        rc = keys(screen, count, Point {std::atoi(argv[3]), std::atoi(argv[4])});
    else
        rc = usage();
    XCloseDisplay(screen.display);
    return rc;
}
