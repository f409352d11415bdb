#include "tests/win32/test_window.h"

#include "core/app_state.h"
#include "win32/main_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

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

namespace {

// What a queue is left with after a pump: a handful of messages. A paint
// that leaves its region invalid is requested again at once, for good, and
// so is anything else that keeps coming back: the pump gives up past these.
const int pumpMessageLimit = 500;
const DWORD pumpMillisecondLimit = 10000;

std::string messageName(UINT message)
{
    char name[64];
    switch (message) {
    case WM_PAINT:
        return "WM_PAINT";
    case WM_TIMER:
        return "WM_TIMER";
    default:
        std::snprintf(name, sizeof(name), "message 0x%04X", message);
        return name;
    }
}

}  // namespace

bool pumpMessages()
{
    std::map<UINT, int> counts;
    const DWORD start = GetTickCount();
    int handled = 0;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message != WM_QUIT) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        ++counts[message.message];
        ++handled;
        const DWORD elapsed = GetTickCount() - start;
        if (handled < pumpMessageLimit && elapsed < pumpMillisecondLimit)
            continue;
        UINT commonest = message.message;
        for (const auto& count : counts)
            if (count.second > counts[commonest])
                commonest = count.first;
        ADD_FAILURE() << "the queue never ran dry: " << handled << " messages in " << elapsed << " ms, "
                      << counts[commonest] << " of them " << messageName(commonest)
                      << (commonest == WM_PAINT ? ": endless paint requests, a paint that leaves its region invalid"
                                                : "");
        return false;
    }
    return true;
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
