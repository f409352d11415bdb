// The stand-in's precision part: with VANDREL_X87=single, the program's
// glTexImage2D and SwapBuffers leave the x87 unit at 24-bit precision after
// the real call, as drivers layered on Direct3D are known to, and the values
// the program computes on it are recorded on their way into OpenGL:
// glViewport's size, glOrtho's six doubles and glNormal3fv's three floats,
// as their bits in hexadecimal, one line each, to x87.log beside this DLL.
// Apart from the failure machinery: it repoints no import unless asked.
#include "x87_hooks.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HANDLE x87Log = INVALID_HANDLE_VALUE;

void note(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    writeLogLine(x87Log, format, arguments);
    va_end(arguments);
}

unsigned long long bits(double value)
{
    unsigned long long pattern;
    std::memcpy(&pattern, &value, sizeof pattern);
    return pattern;
}

unsigned bits(float value)
{
    unsigned pattern;
    std::memcpy(&pattern, &value, sizeof pattern);
    return pattern;
}

unsigned short controlWord()
{
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
}

// 24-bit precision, the other bits as they are; the call's line says so.
void leaveSinglePrecision(const char* call)
{
    const unsigned short before = controlWord();
    const unsigned short single = static_cast<unsigned short>(before & ~0x300);
    __asm__ volatile("fldcw %0" : : "m"(single));
    note("%s leaves the x87 control word %#x (was %#x)", call, controlWord(), before);
}

enum X87HookId { texImage2D, swapBuffers, viewport, ortho, normal3fv, x87HookCount };
void* originals[x87HookCount];

template <typename Function> Function real(X87HookId id) { return reinterpret_cast<Function>(originals[id]); }

void WINAPI hookedTexImage2D(GLenum target, GLint level, GLint components, GLsizei width, GLsizei height, GLint border,
                             GLenum format, GLenum type, const GLvoid* pixels)
{
    real<decltype(&glTexImage2D)>(texImage2D)(target, level, components, width, height, border, format, type, pixels);
    leaveSinglePrecision("glTexImage2D");
}

BOOL WINAPI hookedSwapBuffers(HDC deviceContext)
{
    BOOL result = real<decltype(&SwapBuffers)>(swapBuffers)(deviceContext);
    leaveSinglePrecision("SwapBuffers");
    return result;
}

void WINAPI hookedViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    note("glViewport(%d, %d, %d, %d) control word %#x", x, y, width, height, controlWord());
    real<decltype(&glViewport)>(viewport)(x, y, width, height);
}

void WINAPI hookedOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar)
{
    note("glOrtho(%016llx, %016llx, %016llx, %016llx, %016llx, %016llx)", bits(left), bits(right), bits(bottom),
         bits(top), bits(zNear), bits(zFar));
    real<decltype(&glOrtho)>(ortho)(left, right, bottom, top, zNear, zFar);
}

void WINAPI hookedNormal3fv(const GLfloat* normal)
{
    note("glNormal3fv(%08x, %08x, %08x)", bits(normal[0]), bits(normal[1]), bits(normal[2]));
    real<decltype(&glNormal3fv)>(normal3fv)(normal);
}

const struct {
    X87HookId id;
    const char* name;
    void* wrapper;
} x87Hooks[] = {
    {texImage2D, "glTexImage2D", reinterpret_cast<void*>(hookedTexImage2D)},
    {swapBuffers, "SwapBuffers", reinterpret_cast<void*>(hookedSwapBuffers)},
    {viewport, "glViewport", reinterpret_cast<void*>(hookedViewport)},
    {ortho, "glOrtho", reinterpret_cast<void*>(hookedOrtho)},
    {normal3fv, "glNormal3fv", reinterpret_cast<void*>(hookedNormal3fv)},
};

}  // namespace

bool readX87Option(HINSTANCE self)
{
    char option[32] = "";
    GetEnvironmentVariableA("VANDREL_X87", option, sizeof option);
    if (!option[0])
        return true;
    char path[MAX_PATH + 16];
    DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    while (length > 0 && path[length - 1] != '\\' && path[length - 1] != '/')
        --length;
    lstrcpyA(path + length, "x87.log");
    x87Log = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    note("harness: VANDREL_X87 \"%s\"", option);
    return std::strcmp(option, "single") == 0;
}

void* x87Wrapper(const char* name, void* original)
{
    if (x87Log == INVALID_HANDLE_VALUE)
        return nullptr;
    for (const auto& hook : x87Hooks)
        if (std::strcmp(hook.name, name) == 0) {
            originals[hook.id] = original;
            return hook.wrapper;
        }
    return nullptr;
}
