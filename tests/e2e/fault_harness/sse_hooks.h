// The stand-in's SSE part (sse_hooks.cpp), apart from its failures.
#pragma once

#include <windows.h>

// Reads VANDREL_SSE and VANDREL_WATCH: unset, nothing is hooked or watched;
// set, sse.log is opened beside the stand-in. False on a word it does not
// know, or a function it cannot watch.
bool readSseOptions(HINSTANCE self);

// The hook for the program's import NAME, whose real function is ORIGINAL,
// or null when that import is not GetProcAddress or VANDREL_SSE is unset.
void* sseWrapper(const char* name, void* original);

// The watched functions' counts, to sse.log at the end of the process.
void reportWatches();
