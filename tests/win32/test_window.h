// The real main window of the program, created for a test with its creation
// handling (device context, pixel format, context, render state, textures).
#pragma once

#include "win32/windows_api.h"

HWND openTestWindow();
void closeTestWindow(HWND window);

// Dispatches whatever is queued for this thread.
void pumpMessages();
