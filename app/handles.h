// Handle types that AppState holds. On Windows they come from the platform;
// elsewhere they are opaque stand-ins of the same shape (a pointer to a
// distinct incomplete struct), so portable code can carry them without
// including the platform header.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
struct HINSTANCE__;
struct HDC__;
struct HGLRC__;
struct HPALETTE__;
typedef HINSTANCE__* HINSTANCE;
typedef HDC__* HDC;
typedef HGLRC__* HGLRC;
typedef HPALETTE__* HPALETTE;
#endif
