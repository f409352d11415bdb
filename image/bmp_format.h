// The records of a BMP file as stored: little-endian, with the same size and
// field offsets as the platform's BITMAPFILEHEADER, BITMAPINFOHEADER,
// RGBQUAD and BITMAPINFO. Our own names keep them apart from the platform's
// when both are visible in one translation unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// NOTE: the records are copied over file bytes, so the host must store
// integers little-endian like the file (true of every x86 target we build).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "BMP records need a little-endian host");

#pragma pack(push, 2)
struct BmpFileHeader {
    uint16_t bfType;
    uint32_t bfSize;
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;
};
#pragma pack(pop)

struct BmpInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

struct BmpRgbQuad {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};

// The header block: the information header, then the colour table if any.
struct BmpInfo {
    BmpInfoHeader bmiHeader;
    BmpRgbQuad bmiColors[1];
};

// The largest block the reader or the converter obtains: sizes beyond a
// signed 32-bit value are refused, whatever the width of size_t.
const int64_t largestBlock = INT32_MAX;

const uint16_t bmpMagic = 0x4D42;  // the bytes 'B', 'M'
const uint32_t bmpCompressionNone = 0;  // BI_RGB

static_assert(sizeof(BmpFileHeader) == 14, "file header size");
static_assert(offsetof(BmpFileHeader, bfType) == 0, "bfType offset");
static_assert(offsetof(BmpFileHeader, bfSize) == 2, "bfSize offset");
static_assert(offsetof(BmpFileHeader, bfReserved1) == 6, "bfReserved1 offset");
static_assert(offsetof(BmpFileHeader, bfReserved2) == 8, "bfReserved2 offset");
static_assert(offsetof(BmpFileHeader, bfOffBits) == 10, "bfOffBits offset");

static_assert(sizeof(BmpInfoHeader) == 40, "information header size");
static_assert(offsetof(BmpInfoHeader, biSize) == 0, "biSize offset");
static_assert(offsetof(BmpInfoHeader, biWidth) == 4, "biWidth offset");
static_assert(offsetof(BmpInfoHeader, biHeight) == 8, "biHeight offset");
static_assert(offsetof(BmpInfoHeader, biPlanes) == 12, "biPlanes offset");
static_assert(offsetof(BmpInfoHeader, biBitCount) == 14, "biBitCount offset");
static_assert(offsetof(BmpInfoHeader, biCompression) == 16, "biCompression offset");
static_assert(offsetof(BmpInfoHeader, biSizeImage) == 20, "biSizeImage offset");
static_assert(offsetof(BmpInfoHeader, biXPelsPerMeter) == 24, "biXPelsPerMeter offset");
static_assert(offsetof(BmpInfoHeader, biYPelsPerMeter) == 28, "biYPelsPerMeter offset");
static_assert(offsetof(BmpInfoHeader, biClrUsed) == 32, "biClrUsed offset");
static_assert(offsetof(BmpInfoHeader, biClrImportant) == 36, "biClrImportant offset");

static_assert(sizeof(BmpRgbQuad) == 4, "colour table entry size");
static_assert(sizeof(BmpInfo) == 44, "BITMAPINFO size");
static_assert(offsetof(BmpInfo, bmiColors) == 40, "colour table offset");

// The reader and the converter use only the fields up to biSizeImage, so a
// header block needs no more than these first 24 bytes of an information
// header; what follows them (the rest of a longer header, a colour table) is
// carried along unread.
const size_t bmpInfoHeaderBytesUsed = offsetof(BmpInfoHeader, biSizeImage) + sizeof(uint32_t);
static_assert(bmpInfoHeaderBytesUsed == 24, "fields read from the header block");

// The fields we use from the start of a header block of at least
// bmpInfoHeaderBytesUsed bytes, copied out so that no field is read through a
// misaligned or differently typed pointer; the fields after them are zero.
inline BmpInfoHeader bmpInfoHeader(const BmpInfo* info)
{
    BmpInfoHeader header{};
    std::memcpy(&header, info, bmpInfoHeaderBytesUsed);
    return header;
}
