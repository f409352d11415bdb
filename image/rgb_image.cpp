#include "image/rgb_image.h"

#include <cstdlib>
#include <cstring>

namespace {

// Width × 3 rounded up to a multiple of 4, in signed arithmetic as the
// conversion's first step has it: 0 for a width of -1 and negative below it.
// -1 when it does not fit in 32 bits, either way.
int64_t rgbStride(int32_t width)
{
    const int64_t stride = (static_cast<int64_t>(width) * 3 + 3) & ~static_cast<int64_t>(3);
    return stride > largestBlock || stride < -largestBlock ? -1 : stride;
}

bool isConverted(const BmpInfoHeader& header)
{
    return header.biCompression == bmpCompressionNone && header.biBitCount == 24;
}

}  // namespace

// The buffer is stride × biHeight bytes. A negative height makes none: a
// top-down image is not converted. A width of -1 gives rows of no bytes, and
// a height of 0 no rows, of a negative width too: both an empty buffer. Any
// other negative width gives rows of fewer than none, so a negative size and
// no buffer; so do rows beyond 32 bits, either way, whatever the height.
int64_t rgbBufferSize(const BmpInfoHeader& header)
{
    if (header.biHeight < 0)
        return -1;
    const int64_t stride = rgbStride(header.biWidth);
    if (stride == -1)
        return -1;
    const int64_t size = stride * header.biHeight;
    return size < 0 || size > largestBlock ? -1 : size;
}

int64_t bgrBytesRead(const BmpInfoHeader& header)
{
    if (!isConverted(header) || rgbBufferSize(header) <= 0 || header.biWidth == 0)
        return 0;
    return (header.biHeight - 1) * rgbStride(header.biWidth) + static_cast<int64_t>(header.biWidth) * 3;
}

unsigned char* bgrToRgbImage(const BmpInfo* info, const unsigned char* bits)
{
    return bgrToRgbImageOnPath(info, bits, bgrFastestPath());
}

unsigned char* bgrToRgbImageOnPath(const BmpInfo* info, const unsigned char* bits, BgrPath path)
{
    const BmpInfoHeader header = bmpInfoHeader(info);
    const int64_t size = rgbBufferSize(header);
    if (size < 0)
        return nullptr;
    // A buffer with no pixels to convert is all zero. A zero width (or -1)
    // has none, however many rows it claims; running through them would only
    // spend time (half a billion for a forged height). One byte at least, so
    // that an empty image still gets a distinct block.
    if (size == 0 || !isConverted(header) || header.biWidth == 0)
        return static_cast<unsigned char*>(std::calloc(size > 0 ? static_cast<size_t>(size) : 1u, 1));

    // Every pixel byte is written by the conversion, so only the padding is
    // zeroed here: no zeroing pass over the whole buffer first.
    unsigned char* rgb = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (!rgb)
        return nullptr;
    if (!bgrPathAvailable(path))
        path = bgrPathScalar;
    const size_t stride = static_cast<size_t>(rgbStride(header.biWidth));
    const size_t width = static_cast<size_t>(header.biWidth);
    const size_t height = static_cast<size_t>(header.biHeight);
    for (size_t y = 0; y < height; ++y) {
        unsigned char* row = rgb + y * stride;
        // The padding (0 to 3 bytes) lies in the row's last 4 bytes: zero them
        // first, and the pixels written next keep the part that is theirs.
        std::memset(row + stride - 4, 0, 4);
        bgrToRgbRow(path, bits + y * stride, row, width);
    }
    return rgb;
}
