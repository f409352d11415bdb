#include "core/x87_precision.h"

// NOTE: the control word is written directly rather than through msvcrt's
// _controlfp, whose precision control exists only in the 32-bit runtime, or
// glibc's fpu_control.h, which MinGW lacks; so every x86 build runs the same
// two instructions. Other processors (arm64) have no x87 unit and compute
// doubles as doubles: nothing to set there.
#if defined(__i386__) || defined(__x86_64__)
namespace {

unsigned short controlWord()
{
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control) : : "memory");
    return control;
}

void setControlWord(unsigned short control) { __asm__ volatile("fldcw %0" : : "m"(control) : "memory"); }

}  // namespace
#endif

void setX87DoublePrecision()
{
#if defined(__i386__) || defined(__x86_64__)
    const unsigned short precisionBits = 0x300, doublePrecision = 0x200;
    setControlWord(static_cast<unsigned short>((controlWord() & ~precisionBits) | doublePrecision));
#endif
}

// Doubles are on the x87 unit unless the build computes them with SSE2, as
// every x86_64 build does (the tests' x87 copies of the arithmetic are built
// with -mfpmath=387, and this file with them).
#if (defined(__i386__) || defined(__x86_64__)) && !defined(__SSE2_MATH__)
unsigned short enterX87DoublePrecision()
{
    const unsigned short found = controlWord();
    setX87DoublePrecision();
    return found;
}

void restoreX87Control(unsigned short found) { setControlWord(found); }
#else
unsigned short enterX87DoublePrecision() { return 0; }
void restoreX87Control(unsigned short) { }
#endif
