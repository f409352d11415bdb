#include "core/x87_precision.h"

// NOTE: the control word is written directly rather than through msvcrt's
// _controlfp, whose precision control exists only in the 32-bit runtime, or
// glibc's fpu_control.h, which MinGW lacks; so every x86 build, the 64-bit
// one that the tests run where 32-bit code cannot included, runs the same
// two instructions. Other processors (arm64) have no x87 unit and compute
// doubles as doubles: nothing to set there.
void setX87DoublePrecision()
{
#if defined(__i386__) || defined(__x86_64__)
    const unsigned short precisionBits = 0x300, doublePrecision = 0x200;
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control = static_cast<unsigned short>((control & ~precisionBits) | doublePrecision);
    __asm__ volatile("fldcw %0" : : "m"(control));
#endif
}
