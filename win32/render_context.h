#pragma once

#include "win32/windows_api.h"

// Makes the window drawable by OpenGL: device context, pixel format, palette
// when the format needs one, rendering context made current.
void createRenderContext(HWND window);

// Detaches and deletes the rendering context and deletes the palette. The
// device context stays with the window until the process ends.
void releaseRenderContext();
