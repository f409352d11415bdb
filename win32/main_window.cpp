#include "win32/main_window.h"

#include "core/app_state.h"
#include "win32/window_proc.h"
#include "core/resource_ids.h"

// Class name and caption are one string.
const char* const windowTitle = "Vandrel";

HWND createMainWindow()
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = appState.appInstance;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // No background brush: OpenGL paints the whole client area.
    windowClass.lpszMenuName = MAKEINTRESOURCEA(MENU_MAIN);
    windowClass.lpszClassName = windowTitle;
    if (RegisterClassA(&windowClass) == 0)
        return nullptr;
    return CreateWindowExA(0, windowTitle, windowTitle,
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                           50, 50, 400, 400, nullptr, nullptr, appState.appInstance, nullptr);
}
