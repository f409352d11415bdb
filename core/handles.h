// Handle types that AppState holds, declared here on every platform the way
// the platform header declares them (a pointer to a distinct struct), so they
// are the very types windows.h names and portable code never includes it.
#pragma once

struct HINSTANCE__;
struct HDC__;
struct HGLRC__;
struct HPALETTE__;
typedef HINSTANCE__* HINSTANCE;
typedef HDC__* HDC;
typedef HGLRC__* HGLRC;
typedef HPALETTE__* HPALETTE;
