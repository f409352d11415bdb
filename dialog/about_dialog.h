#pragma once

#include "app/handles.h"
#include "scene/opengl.h"

// Where the error lines take their codes from: glGetError in the program.
// Mesa keeps a single error flag, so tests that need several pending errors
// hand in a scripted source instead.
typedef GLenum(APIENTRY* ErrorSource)(void);

// One line per pending error, then the text for no error unless all lines are
// used; errors beyond the last line stay pending for the next opening.
void fillErrorLines(HWND dialog, ErrorSource nextError);

// The About dialog: OpenGL and GLU strings and the pending OpenGL errors.
INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
