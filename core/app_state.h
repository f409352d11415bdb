// The one process-wide record of the application, zero at start and used from
// the window's thread only.
#pragma once

#include "core/handles.h"

struct AppState {
    HINSTANCE appInstance;
    HDC deviceContext;
    HGLRC renderContext;
    HPALETTE logicalPalette;  // null when the pixel format needs no palette
    float angleX;             // degrees, whole multiples of 5 in [-355, 355]
    float angleY;
    unsigned int skyList;     // display-list names; 0 means no list
    unsigned int waterList;
    unsigned int grassList;
    unsigned int rockList;
};

extern AppState appState;
