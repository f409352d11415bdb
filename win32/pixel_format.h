#pragma once

#include "win32/windows_api.h"

// Double-buffered RGBA for a window with OpenGL, 24 colour bits, 32-bit depth.
extern const PIXELFORMATDESCRIPTOR requestedPixelFormat;

// Chooses and sets the window's pixel format; the result of SetPixelFormat.
BOOL applyPixelFormat(HDC deviceContext);
