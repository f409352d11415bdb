#include "win32/window_proc.h"

#include "core/app_state.h"
#include "core/resource_ids.h"
#include "core/view_keys.h"
#include "image/texture_lists.h"
#include "scene/frame.h"
#include "scene/projection.h"
#include "scene/render_state.h"
#include "win32/about_dialog.h"
#include "win32/palette.h"
#include "win32/render_context.h"

static LRESULT onCreate(HWND window)
{
    createRenderContext(window);
    initRenderState();
    compileTextureLists();
    return 0;
}

static LRESULT onDestroy()
{
    releaseRenderContext();
    PostQuitMessage(0);
    return 0;
}

static LRESULT onSize(LPARAM lParam)
{
    // Every size reaches the projection, the 0 x 0 of a minimized window too;
    // the class styles ask for the repaint.
    resizeProjection(static_cast<int>(LOWORD(lParam)), static_cast<int>(HIWORD(lParam)));
    return 0;
}

static LRESULT onPaint(HWND window)
{
    // The whole frame is drawn whatever part was invalid, so no paint cycle.
    drawFrame();
    SwapBuffers(appState.deviceContext);
    ValidateRect(window, nullptr);
    return 0;
}

static const ArrowKeyCodes arrowKeys = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};

static LRESULT onKeyDown(HWND window, WPARAM key)
{
    // One step per message, whatever its repeat count says.
    turnView(viewKeyOf(key, arrowKeys));
    InvalidateRect(window, nullptr, FALSE);
    return 0;
}

static LRESULT onCommand(HWND window, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case CMD_EXIT:
        DestroyWindow(window);
        break;
    case CMD_ABOUT:
        DialogBoxParamA(appState.appInstance, MAKEINTRESOURCEA(DIALOG_ABOUT), window, aboutDialogProc, 0);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return onCreate(window);
    case WM_DESTROY:
        return onDestroy();
    case WM_SIZE:
        return onSize(lParam);
    case WM_PAINT:
        return onPaint(window);
    case WM_KEYDOWN:
        return onKeyDown(window, wParam);
    case WM_COMMAND:
        return onCommand(window, wParam);
    case WM_QUERYNEWPALETTE:
        return realizePaletteForFocus(window);
    case WM_PALETTECHANGED:
        return realizePaletteAfterChange(window, wParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
