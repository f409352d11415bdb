// The stand-in's precision part (x87_hooks.cpp), apart from its failures.
#pragma once

#include <windows.h>

#include <cstdarg>

// Writes one formatted line to FILE in one write (glu32_standin.cpp), for
// both logs: a test reads them while the program runs, and after a crash.
void writeLogLine(HANDLE file, const char* format, va_list arguments);

// Reads VANDREL_X87: unset, nothing is hooked; "single", the hooks are on and
// x87.log is opened beside the stand-in. False on any other word.
bool readX87Option(HINSTANCE self);

// The hook for the program's import NAME, whose real function is ORIGINAL,
// or null when that import is not one of them or the hooks are off.
void* x87Wrapper(const char* name, void* original);
