// The Windows API as the shell uses it: the lean windows.h, whose handle types
// are the ones core/handles.h declares for the portable code.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "win32/windows_api.h"
