#pragma once

#include "app/handles.h"
#include "dialog/about_report.h"

// Writes the error lines of the report into controls 1007 to 1012; lines not
// written keep their empty text.
void fillErrorLines(HWND dialog, ErrorSource nextError);

// The About dialog: OpenGL and GLU strings and the pending OpenGL errors.
INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
