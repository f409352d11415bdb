#pragma once

#include "win32/windows_api.h"

extern const char* const windowTitle;

// Registers the window class (on every start) and creates the main window at
// (50, 50), 400 x 400 outside, with the class menu. Null on failure.
HWND createMainWindow();
