// The real main window of the program, created for a test with its creation
// handling (device context, pixel format, context, render state, textures).
#pragma once

#include "win32/windows_api.h"

HWND openTestWindow();
void closeTestWindow(HWND window);

// Dispatches whatever is queued for this thread, until the queue is empty:
// true then. A queue that never runs dry (a paint that leaves its region
// invalid is requested again at once) fails the test, naming the message
// that kept coming, and gives false.
bool pumpMessages();
