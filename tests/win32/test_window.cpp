#include "tests/win32/test_window.h"

#include "core/app_state.h"
#include "win32/main_window.h"

HWND openTestWindow()
{
    appState = AppState{};
    appState.appInstance = GetModuleHandleA(nullptr);
    HWND window = createMainWindow();
    if (window) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
    return window;
}

void pumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void closeTestWindow(HWND window)
{
    if (IsWindow(window))
        DestroyWindow(window);
    // Drop the quit request that the destruction posted.
    MSG message;
    while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    UnregisterClassA("Vandrel", GetModuleHandleA(nullptr));
}
