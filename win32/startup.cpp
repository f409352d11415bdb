// The program's entry, in place of MinGW-w64's start-up code (crt2.o), which
// is built for the Pentium Pro: its command-line scan uses CMOV, so an older
// processor would stop there before WinMain. It does what the program asks
// of a start-up and no more: msvcrt sets itself up when it is loaded; the
// static constructors run here; there is no thread-local data and there are
// no pseudo-relocations (tests/e2e/exe_check.sh fails on either).
#include "win32/windows_api.h"

#include "core/x87_precision.h"
#include "image/system_sse.h"
#include "win32/command_line.h"
#include "win32/sse_support.h"

#include <stdlib.h>

// The link's list of static constructors: a count or -1, the functions, a
// null. Today it holds libgcc's processor probe.
extern "C" void (*__CTOR_LIST__[])();

// Last to first, as GCC's own start-up (__do_global_ctors) runs them.
static void runStaticConstructors()
{
    size_t count = 0;
    while (__CTOR_LIST__[count + 1])
        ++count;
    for (size_t i = count; i >= 1; --i)
        __CTOR_LIST__[i]();
}

extern "C" void WinMainCRTStartup()
{
    setX87DoublePrecision();
    // Before any picture is converted, a static constructor's included.
    setSystemSavesSse(windowsSavesSse(GetModuleHandleA("KERNEL32.DLL")));
    runStaticConstructors();
    exit(WinMain(GetModuleHandleA(nullptr), nullptr, commandLineArguments(GetCommandLineA()), SW_SHOWDEFAULT));
}
