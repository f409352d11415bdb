#pragma once

#include "win32/windows_api.h"

// The main window's procedure: one dispatch on the message number.
LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
