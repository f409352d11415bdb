#include "image/bmp_reader.h"

#include "image/rgb_image.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const int64_t fileHeaderSize = 14;

// Bytes of pixel bits when biSizeImage is 0: rows padded to 4 bytes, a
// top-down image sized like a bottom-up one. -1 beyond a signed 32-bit size.
int64_t computedImageSize(const BmpInfoHeader& header)
{
    const int64_t bitsPerRow = static_cast<int64_t>(header.biBitCount) * header.biWidth;
    const int64_t rowSize = (bitsPerRow + 31) / 32 * 4;
    if (rowSize < -largestBlock || rowSize > largestBlock)
        return -1;
    const int64_t rows = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
    const int64_t size = rowSize * rows;
    return size < 0 || size > largestBlock ? -1 : size;
}

// Bytes of the bits block, or -1 when the file is refused. biSize is not
// looked at: only the fields up to biSizeImage are read, whatever kind of
// header the file says it has. A 24-bit uncompressed image whose given
// biSizeImage does not cover the rows the converter reads is refused rather
// than read past.
int64_t imageSize(const BmpInfoHeader& header)
{
    const int64_t size = header.biSizeImage != 0 ? header.biSizeImage : computedImageSize(header);
    if (size < 0 || size > largestBlock || size < bgrBytesRead(header))
        return -1;
    return size;
}

void* allocateBlock(int64_t size)
{
    // One byte at least, so that an empty block is still a distinct block.
    return std::malloc(size > 0 ? static_cast<size_t>(size) : 1u);
}

}  // namespace

unsigned char* readBmpStream(FILE* file, BmpInfo** info)
{
    unsigned char fileHeaderBytes[fileHeaderSize];
    if (std::fread(fileHeaderBytes, sizeof fileHeaderBytes, 1, file) != 1)
        return nullptr;
    BmpFileHeader fileHeader;
    std::memcpy(&fileHeader, fileHeaderBytes, sizeof fileHeader);
    if (fileHeader.bfType != bmpMagic)
        return nullptr;

    // A header block too short to hold the fields we read is refused, so no
    // field is ever read past its end.
    const int64_t headerSize = static_cast<int64_t>(fileHeader.bfOffBits) - fileHeaderSize;
    if (headerSize < static_cast<int64_t>(bmpInfoHeaderBytesUsed) || headerSize > largestBlock)
        return nullptr;
    BmpInfo* header = static_cast<BmpInfo*>(allocateBlock(headerSize));
    if (!header)
        return nullptr;
    if (std::fread(header, 1, static_cast<size_t>(headerSize), file) != static_cast<size_t>(headerSize)) {
        std::free(header);
        return nullptr;
    }

    const int64_t bitsSize = imageSize(bmpInfoHeader(header));
    unsigned char* bits = bitsSize < 0 ? nullptr : static_cast<unsigned char*>(allocateBlock(bitsSize));
    if (!bits || std::fread(bits, 1, static_cast<size_t>(bitsSize), file) != static_cast<size_t>(bitsSize)) {
        std::free(bits);
        std::free(header);
        return nullptr;
    }
    *info = header;
    return bits;
}

unsigned char* readBmpFile(const char* fileName, BmpInfo** info)
{
    FILE* file = std::fopen(fileName, "rb");
    if (!file)
        return nullptr;
    unsigned char* bits = readBmpStream(file, info);
    std::fclose(file);
    return bits;
}
