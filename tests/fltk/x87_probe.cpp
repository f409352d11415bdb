// A test-only library preloaded into the viewer (LD_PRELOAD): it passes
// glEnable, glClear, glViewport, glOrtho and glXSwapBuffers on to the real
// ones and writes to the file VANDREL_PROBE_LOG, one line each, the x87
// control word at the viewer's first OpenGL call (its first glEnable), the
// control word and a long double computation (1.0L / 3, as %La) at each
// frame's first call (its glClear, right after the frame's and any size's
// arithmetic), each viewport's size, each glOrtho's six doubles as their
// bits in hexadecimal, and each swap. After each swap it leaves the unit at
// 64-bit precision, as a process starts on Linux and as a driver may leave
// it: Mesa's llvmpipe leaves 53 bits after its first frame, which would hide
// a projection computed at whatever precision the unit was found at.
#include <GL/gl.h>
#include <GL/glx.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

FILE* probeLog()
{
    static FILE* file = nullptr;
    if (!file) {
        const char* path = std::getenv("VANDREL_PROBE_LOG");
        file = std::fopen(path ? path : "/dev/null", "w");
        if (file)
            std::setvbuf(file, nullptr, _IOLBF, 0);
    }
    return file;
}

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

unsigned long long bits(double value)
{
    unsigned long long pattern;
    std::memcpy(&pattern, &value, sizeof pattern);
    return pattern;
}

unsigned controlWord()
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
#else
    return 0;
#endif
}

void setControlWord(unsigned short control)
{
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("fldcw %0" : : "m"(control));
#else
    (void)control;
#endif
}

}  // namespace

extern "C" {

void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    next<void (*)(Display*, GLXDrawable)>("glXSwapBuffers")(display, drawable);
    setControlWord(static_cast<unsigned short>(controlWord() | 0x300));
    if (probeLog())
        std::fprintf(probeLog(), "glXSwapBuffers leaves the control word %#x\n", controlWord());
}

void glEnable(GLenum capability)
{
    static bool first = true;
    if (first && probeLog())
        std::fprintf(probeLog(), "first glEnable control word %#x\n", controlWord());
    first = false;
    next<void (*)(GLenum)>("glEnable")(capability);
}

void glClear(GLbitfield mask)
{
    volatile long double one = 1.0L;
    const long double third = one / 3;
    if (probeLog())
        std::fprintf(probeLog(), "glClear control word %#x, 1.0L / 3 = %La\n", controlWord(), third);
    next<void (*)(GLbitfield)>("glClear")(mask);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (probeLog())
        std::fprintf(probeLog(), "glViewport(%d, %d, %d, %d)\n", x, y, width, height);
    next<void (*)(GLint, GLint, GLsizei, GLsizei)>("glViewport")(x, y, width, height);
}

void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar)
{
    if (probeLog())
        std::fprintf(probeLog(), "glOrtho(%016llx, %016llx, %016llx, %016llx, %016llx, %016llx)\n", bits(left),
                     bits(right), bits(bottom), bits(top), bits(zNear), bits(zFar));
    next<void (*)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble)>("glOrtho")(left, right, bottom, top,
                                                                                          zNear, zFar);
}
}
