#pragma once

// Sets the x87 unit to 53-bit precision, as Windows starts a process, so
// double arithmetic on it rounds as double arithmetic does. The other control
// bits stay as they are. For the Windows program's entry and its context
// set-up, which keep the process as Windows makes it.
void setX87DoublePrecision();

// The scene's arithmetic must round as double arithmetic does wherever it
// runs. Where doubles are computed on the x87 unit (the 32-bit builds), this
// sets 53-bit precision and returns the control word found, which
// restoreX87Control puts back as soon as the results are handed on; elsewhere
// both do nothing. NOTE: put back rather than left at 53 bits, because the
// precision belongs to the whole process: a long double computation of the
// C library, the toolkit or the driver would otherwise lose 11 bits, and a
// driver that chose a precision for itself keeps it.
unsigned short enterX87DoublePrecision();
void restoreX87Control(unsigned short found);

// Holds the object at `data` computed and in memory at this point. The
// compiler ties no arithmetic to the control word, so it may otherwise move
// the arithmetic past the calls that follow, after which the precision is
// another again. (An empty instruction: no cost.)
inline void computedBeforeHere(const void* data) { __asm__ volatile("" : : "r"(data) : "memory"); }
