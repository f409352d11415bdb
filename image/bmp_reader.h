// Reading a BMP file into its header block and its bits block.
#pragma once

#include "image/bmp_format.h"

#include <cstdio>

// Reads the file into two blocks from malloc: the header block (the bytes
// between the 14-byte file header and the pixel bits) through *info, and the
// bits block as the result. Null on any failure, with nothing left held and
// *info meaningless. The caller frees both blocks.
unsigned char* readBmpFile(const char* fileName, BmpInfo** info);

// The same from an open stream positioned at the file header; the stream is
// left open.
unsigned char* readBmpStream(FILE* file, BmpInfo** info);
