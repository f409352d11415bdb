#pragma once

#include "app/handles.h"

// The main window's procedure: one dispatch on the message number.
LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
