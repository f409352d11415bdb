// The program's entry, in place of MinGW-w64's start-up code (crt2.o), which
// is built for the Pentium Pro: its command-line scan uses CMOV, so a Pentium
// or a K6 would stop there before WinMain. The program asks nothing else of a
// start-up: msvcrt sets itself up when it is loaded; there are no exit
// handlers or thread-local data, and the one static constructor linked,
// libgcc's processor probe, is called where it is needed (bgr_rows asks
// __builtin_cpu_init first). WinMain looks only at the instance.
#include "win32/windows_api.h"

#include <float.h>
#include <stdlib.h>

extern "C" void WinMainCRTStartup()
{
#ifdef __i386__
    // The x87 unit at 53-bit precision, as Windows starts a process, so the
    // scene's double arithmetic rounds as double arithmetic does.
    _controlfp(_PC_53, _MCW_PC);
#endif
    exit(WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWDEFAULT));
}
