// wgl_frames: one frame on the screen through WGL, under Wine: Vandrel's
// drawFrame and the swap against the same GL calls bare (bare_scene.cpp),
// both in one window on the program's pixel format, on whichever opengl32
// the process loads (Wine's builtin, or Mesa's Windows frontend beside it).
// Not a test: it prints figures. Reads the four pictures from the current
// directory.
#include "core/app_state.h"
#include "image/texture_lists.h"
#include "scene/frame.h"
#include "scene/projection.h"
#include "scene/render_state.h"
#include "tools/bench/bare_scene.h"
#include "tools/bench/read_timing.h"
#include "win32/pixel_format.h"

#include <GL/gl.h>

#include <cstdio>

namespace {

void pumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

}  // namespace

int main()
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Vandrel frames";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "Vandrel frames", "Vandrel frames",
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE, 50, 50, 400,
                                  400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    HDC deviceContext = GetDC(window);
    applyPixelFormat(deviceContext);
    HGLRC renderContext = wglCreateContext(deviceContext);
    if (!window || !renderContext || !wglMakeCurrent(deviceContext, renderContext)) {
        std::printf("no OpenGL context\n");
        return 1;
    }
    pumpMessages();
    RECT client;
    GetClientRect(window, &client);
    // The bare lists first, then the viewer's: both sets live in the one
    // context, under the same render state.
    bareSetUp();
    bareResize(client.right, client.bottom);
    initRenderState();
    resizeProjection(client.right, client.bottom);
    compileTextureLists();
    if (!appState.skyList || !appState.waterList || !appState.grassList || !appState.rockList) {
        std::printf("the pictures did not load\n");
        return 1;
    }
    std::printf("\n# one frame on the screen through WGL (%s, %ldx%ld): drawFrame and SwapBuffers against the "
                "same GL calls bare\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), client.right, client.bottom);
    // glFinish after the swap in both: the frame counts once it is on the
    // way to the screen.
    const auto stats = compare({[deviceContext] {
                                    bareDrawFrame();
                                    SwapBuffers(deviceContext);
                                    glFinish();
                                    pumpMessages();
                                },
                                [deviceContext] {
                                    drawFrame();
                                    SwapBuffers(deviceContext);
                                    glFinish();
                                    pumpMessages();
                                }},
                               31, 8);
    std::printf("%-14s %-44s %.3fx\n", "floor (bare)", format(stats[0]).c_str(), 1.0);
    std::printf("%-14s %-44s %.3fx\n", "drawFrame", format(stats[1]).c_str(), stats[1].median / stats[0].median);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(renderContext);
    DestroyWindow(window);
    return 0;
}
