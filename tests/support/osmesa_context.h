// A headless Mesa rendering context for the native tests: an RGBA colour
// buffer with a depth buffer, made current on the calling thread.
#pragma once

#include <cstdint>
#include <vector>

struct OffscreenContext {
    void* context = nullptr;     // OSMesaContext
    std::vector<uint8_t> pixels; // RGBA, bottom row first
    int width = 0;
    int height = 0;
};

// Creates the context and makes it current, with its initial OpenGL state.
bool openOffscreenContext(OffscreenContext& offscreen, int width, int height);
void closeOffscreenContext(OffscreenContext& offscreen);

// The colour at window coordinates (x, y), origin bottom left, after glFinish.
struct Rgb { int r, g, b; };
Rgb readPixel(int x, int y);

// Writes the current colour buffer as a binary PPM, top row first.
bool writePpm(const char* path, int width, int height);
