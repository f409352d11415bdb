#pragma once

// Sets the x87 unit to 53-bit precision, as Windows starts a process, so the
// scene's double arithmetic on it rounds as double arithmetic does. The other
// control bits stay as they are. An OpenGL driver may change the precision in
// any of its calls, so the scene calls this right before its arithmetic, on
// each size and each frame, besides the shells' entries.
void setX87DoublePrecision();

// Holds the object at `data` computed and in memory at this point. The
// compiler ties no arithmetic to the control word, so it may otherwise move
// the arithmetic past the OpenGL calls that follow, after which a driver may
// have changed the precision again. (An empty instruction: no cost.)
inline void computedBeforeHere(const void* data) { __asm__ volatile("" : : "r"(data) : "memory"); }
