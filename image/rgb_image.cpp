#include "image/rgb_image.h"

#include <cstdlib>
#include <cstring>

namespace {

// Width × 3 rounded up to a multiple of 4, or -1 beyond 32 bits.
int64_t rgbStride(int32_t width)
{
    const int64_t padded = static_cast<int64_t>(width) * 3 + 3;
    return padded > largestBlock ? -1 : (padded & ~static_cast<int64_t>(3));
}

// Four pixels (three 32-bit words) at a time while they last, then one by
// one; reads and writes exactly width * 3 bytes of each row.
void bgrToRgbRow(const unsigned char* source, unsigned char* target, size_t width)
{
    size_t x = 0;
    for (; x + 4 <= width; x += 4) {
        uint32_t in[3];
        std::memcpy(in, source + 3 * x, sizeof in);
        const uint32_t a = in[0], b = in[1], c = in[2];  // B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3 R3
        const uint32_t out[3] = {
            ((a >> 16) & 0xFFu) | (a & 0xFF00u) | ((a << 16) & 0xFF0000u) | ((b << 16) & 0xFF000000u),
            (b & 0xFFu) | ((a >> 16) & 0xFF00u) | ((c << 16) & 0xFF0000u) | (b & 0xFF000000u),
            ((b >> 16) & 0xFFu) | ((c >> 16) & 0xFF00u) | (c & 0xFF0000u) | ((c << 16) & 0xFF000000u),
        };
        std::memcpy(target + 3 * x, out, sizeof out);
    }
    for (; x < width; ++x) {
        target[3 * x + 0] = source[3 * x + 2];
        target[3 * x + 1] = source[3 * x + 1];
        target[3 * x + 2] = source[3 * x + 0];
    }
}

bool isConverted(const BmpInfoHeader& header)
{
    return header.biCompression == bmpCompressionNone && header.biBitCount == 24;
}

}  // namespace

// Negative dimensions make no buffer: a top-down image is not converted, and
// a negative width has no row layout.
int64_t rgbBufferSize(const BmpInfoHeader& header)
{
    if (header.biWidth < 0 || header.biHeight < 0)
        return -1;
    const int64_t stride = rgbStride(header.biWidth);
    if (stride < 0)
        return -1;
    const int64_t size = stride * header.biHeight;
    return size > largestBlock ? -1 : size;
}

int64_t bgrBytesRead(const BmpInfoHeader& header)
{
    if (!isConverted(header) || rgbBufferSize(header) <= 0 || header.biWidth == 0)
        return 0;
    return (header.biHeight - 1) * rgbStride(header.biWidth) + static_cast<int64_t>(header.biWidth) * 3;
}

unsigned char* bgrToRgbImage(const BmpInfo* info, const unsigned char* bits)
{
    const BmpInfoHeader header = bmpInfoHeader(info);
    const int64_t size = rgbBufferSize(header);
    if (size < 0)
        return nullptr;
    // One byte at least, so that an empty image still gets a distinct block.
    unsigned char* rgb = static_cast<unsigned char*>(std::calloc(size > 0 ? static_cast<size_t>(size) : 1u, 1));
    // A zero width has no pixels to convert, however many rows it claims;
    // running through them would only spend time (half a billion for a
    // forged height).
    if (!rgb || !isConverted(header) || header.biWidth == 0)
        return rgb;

    const size_t stride = static_cast<size_t>(rgbStride(header.biWidth));
    const size_t width = static_cast<size_t>(header.biWidth);
    const size_t height = static_cast<size_t>(header.biHeight);
    for (size_t y = 0; y < height; ++y)
        bgrToRgbRow(bits + y * stride, rgb + y * stride, width);
    return rgb;
}
