#include "win32/pixel_format.h"

const PIXELFORMATDESCRIPTOR requestedPixelFormat = {
    sizeof(PIXELFORMATDESCRIPTOR),
    1,
    PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL,
    PFD_TYPE_RGBA,
    24,
    0, 0, 0, 0, 0, 0,  // no per-channel layout
    0, 0,              // no alpha
    0, 0, 0, 0, 0,     // no accumulation buffer
    32,                // depth
    0,                 // stencil
    0,                 // auxiliary buffers
    PFD_MAIN_PLANE,
    0,
    0, 0, 0,
};

static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the descriptor is 40 bytes");

BOOL applyPixelFormat(HDC deviceContext)
{
    // A 0 index (no match) goes to SetPixelFormat as it is; it then fails and
    // the window opens without a usable context rather than not at all.
    int index = ChoosePixelFormat(deviceContext, &requestedPixelFormat);
    return SetPixelFormat(deviceContext, index, &requestedPixelFormat);
}
