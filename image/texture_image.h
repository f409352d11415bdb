// A BMP file read and converted for OpenGL: the three blocks of one image.
#pragma once

#include "image/bmp_format.h"

#include <cstdint>

struct TextureImage {
    BmpInfo* info;        // header block
    unsigned char* bits;  // bits block
    unsigned char* rgb;   // RGB buffer
    int32_t width;        // biWidth and biHeight of the header block
    int32_t height;
};

// Reads and converts the file. On failure nothing is held and the result is
// false.
bool loadTextureImage(const char* fileName, TextureImage& image);

// Sets the unpack state under which OpenGL finds the RGB buffer's rows:
// alignment 4, no row length, no skipped rows or pixels.
void setUnpackForRgbBuffer();

// Frees the RGB buffer, the header block and the bits block, in that order.
void releaseTextureImage(TextureImage& image);
