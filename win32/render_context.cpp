#include "win32/render_context.h"

#include "core/app_state.h"
#include "core/x87_precision.h"
#include "win32/palette.h"
#include "win32/pixel_format.h"

void createRenderContext(HWND window)
{
    // No result is tested: a failed handle is passed on, and the window still
    // opens (a failed context shows nothing rather than ending the program).
    appState.deviceContext = GetDC(window);
    applyPixelFormat(appState.deviceContext);
    appState.logicalPalette = buildLogicalPalette(appState.deviceContext);
    appState.renderContext = wglCreateContext(appState.deviceContext);
    wglMakeCurrent(appState.deviceContext, appState.renderContext);
    // NOTE: an OpenGL driver may leave the x87 unit at another precision
    // once its context is made; the scene computes next.
    setX87DoublePrecision();
}

void releaseRenderContext()
{
    wglMakeCurrent(appState.deviceContext, nullptr);
    // The texture display lists go with the context.
    wglDeleteContext(appState.renderContext);
    if (appState.logicalPalette)
        DeleteObject(appState.logicalPalette);
}
