#pragma once

#include "core/about_report.h"
#include "win32/windows_api.h"

// Fills the dialog's value controls with the report on the current context,
// its error lines taken from nextError (glGetError in the program).
void fillAboutDialog(HWND dialog, ErrorSource nextError);

// The About dialog: OpenGL and GLU strings and the pending OpenGL errors.
INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
