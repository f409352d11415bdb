#pragma once

#include "core/about_report.h"
#include "win32/windows_api.h"

// Writes the error lines of the report into controls 1007 to 1012; lines not
// written keep their empty text.
void fillErrorLines(HWND dialog, ErrorSource nextError);

// The About dialog: OpenGL and GLU strings and the pending OpenGL errors.
INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
