// Conversion of the pixel bits of an uncompressed 24-bit BMP image into RGB
// rows aligned to 4 bytes, the layout OpenGL takes under an unpack alignment
// of 4.
#pragma once

#include "image/bgr_rows.h"
#include "image/bmp_format.h"

#include <cstdint>

// Bytes of the RGB buffer for this header, or -1 when no buffer is made:
// a negative height, a width below -1 with rows to fill, or a row or size
// beyond a signed 32-bit value. A width of -1 has rows of no bytes, and a
// height of 0 no rows, of a negative width too: an empty buffer.
int64_t rgbBufferSize(const BmpInfoHeader& header);

// Bytes at the start of the bits block that bgrToRgbImage reads for this
// header: 0 when it reads none.
int64_t bgrBytesRead(const BmpInfoHeader& header);

// A new buffer of rows of stride bytes (red, green, blue), in the file's row
// order, each row's padding zero; all zero for a compressed or not 24-bit
// image. Null when no buffer is made. The rows are converted by the fastest
// path the processor runs. The bits block must hold bgrBytesRead bytes,
// which every block that readBmpFile hands out does. The caller frees the
// buffer.
unsigned char* bgrToRgbImage(const BmpInfo* info, const unsigned char* bits);

// The same by the given row conversion; the scalar one when the path is not
// available. For tests and benchmarks that compare the paths.
unsigned char* bgrToRgbImageOnPath(const BmpInfo* info, const unsigned char* bits, BgrPath path);
