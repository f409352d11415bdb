// The BMP reader and the RGB conversion on small files made by the test, well
// formed and broken.
#include "image/bmp_reader.h"
#include "image/rgb_image.h"
#include "tests/image/bmp_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANDREL_EXACT_BLOCK_SIZES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VANDREL_EXACT_BLOCK_SIZES 1
#endif

#ifdef VANDREL_EXACT_BLOCK_SIZES
#include <sanitizer/allocator_interface.h>
// AddressSanitizer knows each block's requested size exactly. An empty block
// is one byte long, so that it is never null.
static size_t blockBytes(const void* block) { return __sanitizer_get_allocated_size(block); }
static bool blockEquals(size_t actual, size_t expected) { return actual == (expected > 0 ? expected : 1); }
#else
// glibc rounds block sizes up, so only a lower bound can be checked.
static size_t blockBytes(const void* block) { return malloc_usable_size(const_cast<void*>(block)); }
static bool blockEquals(size_t actual, size_t expected) { return actual >= expected; }
#endif

namespace {

enum class Rgb { None, AllZero, Swapped };

struct ReaderCase {
    const char* name;
    std::function<void(BmpFixture&)> fault;
    long bitsBytes;  // -1: the reader gives null
    long rgbBytes;   // -1: the converter gives null
    Rgb rgb;
};

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

void keep(BmpFixture&) {}

const ReaderCase readerCases[] = {
    {"WellFormed2x2", keep, 16, 16, Rgb::Swapped},
    {"EmptyFile", [](BmpFixture& f) { f.fileLength = 0; }, -1, -1, Rgb::None},
    {"FileHeaderOf13Bytes", [](BmpFixture& f) { f.fileLength = 13; }, -1, -1, Rgb::None},
    {"WrongMagic", [](BmpFixture& f) { f.type = 0x4D43; }, -1, -1, Rgb::None},
    {"MagicBytesSwapped", [](BmpFixture& f) { f.type = 0x424D; }, -1, -1, Rgb::None},
    {"OffBits0", [](BmpFixture& f) { f.offBits = 0; }, -1, -1, Rgb::None},
    {"OffBits13", [](BmpFixture& f) { f.offBits = 13; }, -1, -1, Rgb::None},
    {"OffBits14NoHeaderBlock", [](BmpFixture& f) { f.offBits = 14; }, -1, -1, Rgb::None},
    {"OffBits37HeaderBlockOf23", [](BmpFixture& f) { f.offBits = 37; }, -1, -1, Rgb::None},
    {"OffBits38HeaderBlockOf24", [](BmpFixture& f) { f.offBits = 38; }, 16, 16, Rgb::Swapped},
    {"OffBits38GivenSizeImage", [](BmpFixture& f) { f.offBits = 38; f.sizeImage = 16; }, 16, 16, Rgb::Swapped},
    {"OffBits38Width3", [](BmpFixture& f) { f.offBits = 38; f.width = 3; f.bits = f.patternBytes(24); }, 24, 24, Rgb::Swapped},
    {"OffBits38ShortOfTheRows", [](BmpFixture& f) { f.offBits = 38; f.bits.pop_back(); }, -1, -1, Rgb::None},
    {"OffBits38EightBit", [](BmpFixture& f) { f.offBits = 38; f.bitCount = 8; f.bits.resize(8); }, 8, 16, Rgb::AllZero},
    {"OffBits45HeaderBlockOf31", [](BmpFixture& f) { f.offBits = 45; }, 16, 16, Rgb::Swapped},
    {"OffBits53HeaderBlockOf39", [](BmpFixture& f) { f.offBits = 53; }, 16, 16, Rgb::Swapped},
    {"OffBitsHighestUnsigned", [](BmpFixture& f) { f.offBits = 0xFFFFFFFFu; }, -1, -1, Rgb::None},
    {"InfoSize12NotLookedAt", [](BmpFixture& f) { f.infoSize = 12; }, 16, 16, Rgb::Swapped},
    {"InfoSize0NotLookedAt", [](BmpFixture& f) { f.infoSize = 0; }, 16, 16, Rgb::Swapped},
    {"V5HeaderSize124", [](BmpFixture& f) { f.infoSize = 124; f.offBits = 14 + 124; }, 16, 16, Rgb::Swapped},
    {"ColourTableBeyondEnd", [](BmpFixture& f) { f.offBits = 54 + 1024; f.bits.clear(); }, -1, -1, Rgb::None},
    {"LastBitsByteMissing", [](BmpFixture& f) { f.bits.pop_back(); }, -1, -1, Rgb::None},
    {"Width1Height2", [](BmpFixture& f) { f.width = 1; f.bits.resize(8); }, 8, 8, Rgb::Swapped},
    {"Width3Height2", [](BmpFixture& f) { f.width = 3; f.bits = f.patternBytes(24); }, 24, 24, Rgb::Swapped},
    {"Width4Height2", [](BmpFixture& f) { f.width = 4; f.bits = f.patternBytes(24); }, 24, 24, Rgb::Swapped},
    {"Width1TopDown", [](BmpFixture& f) { f.width = 1; f.height = -2; f.bits.resize(8); }, 8, -1, Rgb::None},
    {"Width3TopDown", [](BmpFixture& f) { f.width = 3; f.height = -2; f.bits = f.patternBytes(24); }, 24, -1, Rgb::None},
    {"Width4TopDown", [](BmpFixture& f) { f.width = 4; f.height = -2; f.bits = f.patternBytes(24); }, 24, -1, Rgb::None},
    {"SizeImage100WithTrailingBytes", [](BmpFixture& f) { f.sizeImage = 100; f.bits = f.patternBytes(150); }, 100, 16, Rgb::Swapped},
    {"SizeImage100FileEndsAt99", [](BmpFixture& f) { f.sizeImage = 100; f.bits = f.patternBytes(99); }, -1, -1, Rgb::None},
    {"SizeImageCoversRowsButNotLastPadding", [](BmpFixture& f) { f.width = 3; f.sizeImage = 21; f.bits = f.patternBytes(21); }, 21, 24, Rgb::Swapped},
    {"SizeImageShortOfTheRows", [](BmpFixture& f) { f.width = 3; f.sizeImage = 20; f.bits = f.patternBytes(24); }, -1, -1, Rgb::None},
    {"SizeImageBeyondSigned32", [](BmpFixture& f) { f.sizeImage = 0x80000000u; }, -1, -1, Rgb::None},
    {"Palette8BitWidth3", [](BmpFixture& f) { f.bitCount = 8; f.width = 3; f.offBits = 54 + 1024; f.bits.resize(8); }, 8, 24, Rgb::AllZero},
    {"Compressed24Bit", [](BmpFixture& f) { f.compression = 1; f.sizeImage = 10; }, 10, 16, Rgb::AllZero},
    {"Compressed24BitBitsShorterThanRows", [](BmpFixture& f) { f.compression = 1; f.sizeImage = 2; }, 2, 16, Rgb::AllZero},
    {"Height0", [](BmpFixture& f) { f.height = 0; f.bits.clear(); }, 0, 0, Rgb::Swapped},
    {"Width0", [](BmpFixture& f) { f.width = 0; f.bits.clear(); }, 0, 0, Rgb::Swapped},
    // A width of -1 has rows of no bytes, in the file and in the buffer: read
    // and converted, empty, with no byte of the bits looked at.
    {"WidthMinus1", [](BmpFixture& f) { f.width = -1; f.height = 64; f.bits.clear(); }, 0, 0, Rgb::AllZero},
    {"WidthMinus1GivenSize", [](BmpFixture& f) { f.width = -1; f.sizeImage = 16; }, 16, 0, Rgb::AllZero},
    {"WidthMinus1TopDown", [](BmpFixture& f) { f.width = -1; f.height = -2; f.bits.clear(); }, 0, -1, Rgb::None},
    // -2 still has file rows of no bytes, but rows of fewer than none in the
    // buffer; at a height of 0 there are none of them, and the buffer is
    // empty. A row beyond 32 bits is refused even then.
    {"WidthMinus2", [](BmpFixture& f) { f.width = -2; f.bits.clear(); }, 0, -1, Rgb::None},
    {"WidthMinus2Height0", [](BmpFixture& f) { f.width = -2; f.height = 0; f.bits.clear(); }, 0, 0, Rgb::AllZero},
    {"LowestWidthHeight0GivenSize", [](BmpFixture& f) { f.width = INT32_MIN; f.height = 0; f.sizeImage = 16; }, 16, -1, Rgb::None},
    {"NegativeWidth", [](BmpFixture& f) { f.width = -3; }, -1, -1, Rgb::None},
    {"NegativeWidthGivenSize", [](BmpFixture& f) { f.width = -3; f.height = -2; f.sizeImage = 16; }, 16, -1, Rgb::None},
    {"WidestRowBeyond32Bits", [](BmpFixture& f) { f.width = 0x7FFFFFFF; f.height = 1; }, -1, -1, Rgb::None},
    {"RowsTimesHeightBeyond32Bits", [](BmpFixture& f) { f.width = 30000; f.height = 30000; }, -1, -1, Rgb::None},
    {"LowestHeight", [](BmpFixture& f) { f.height = INT32_MIN; }, -1, -1, Rgb::None},
    {"HugeBitCount", [](BmpFixture& f) { f.bitCount = 0xFFFF; f.width = 0x7FFFFFFF; }, -1, -1, Rgb::None},
    {"Huge24BitGivenSmallSize", [](BmpFixture& f) { f.width = 100000; f.height = 100000; f.sizeImage = 16; }, 16, -1, Rgb::None},
    {"Huge8BitGivenSmallSize", [](BmpFixture& f) { f.bitCount = 8; f.width = 100000; f.height = 100000; f.sizeImage = 16; }, 16, -1, Rgb::None},
};

class ReaderTable : public ::testing::TestWithParam<ReaderCase> {
protected:
    ScopedTempDir dir;
};

TEST_P(ReaderTable, ReadsAndConverts)
{
    const ReaderCase& c = GetParam();
    BmpFixture fixture;
    c.fault(fixture);
    const std::vector<uint8_t> file = bmpFileBytes(fixture);
    writeBytes("case.bmp", file);

    BmpInfo* info = nullptr;
    unsigned char* bits = readBmpFile("case.bmp", &info);
    if (c.bitsBytes < 0) {
        EXPECT_EQ(bits, nullptr);
        return;
    }
    ASSERT_NE(bits, nullptr);
    const size_t bitsBytes = static_cast<size_t>(c.bitsBytes);
    EXPECT_TRUE(blockEquals(blockBytes(bits), bitsBytes)) << blockBytes(bits);
    EXPECT_TRUE(blockEquals(blockBytes(info), fixture.offBits - 14u)) << blockBytes(info);
    EXPECT_EQ(std::memcmp(info, file.data() + 14, fixture.offBits - 14u), 0);
    EXPECT_EQ(std::memcmp(bits, file.data() + fixture.offBits, bitsBytes), 0);

    unsigned char* rgb = bgrToRgbImage(info, bits);
    if (c.rgbBytes < 0) {
        EXPECT_EQ(rgb, nullptr);
    } else {
        ASSERT_NE(rgb, nullptr);
        const size_t rgbBytes = static_cast<size_t>(c.rgbBytes);
        EXPECT_TRUE(blockEquals(blockBytes(rgb), rgbBytes)) << blockBytes(rgb);
        const size_t stride = fixture.height > 0 ? rgbBytes / static_cast<size_t>(fixture.height) : 0;
        for (size_t i = 0; i < rgbBytes; ++i) {
            const size_t column = stride ? i % stride : 0;
            const bool pixelByte = column < static_cast<size_t>(fixture.width) * 3;
            const size_t source = i - column % 3 + 2 - column % 3;  // same pixel, bytes reversed
            const int expected = c.rgb == Rgb::Swapped && pixelByte ? bits[source] : 0;
            ASSERT_EQ(rgb[i], expected) << "byte " << i;
        }
    }
    std::free(rgb);
    std::free(info);
    std::free(bits);
}

INSTANTIATE_TEST_SUITE_P(Bmp, ReaderTable, ::testing::ValuesIn(readerCases),
                         [](const ::testing::TestParamInfo<ReaderCase>& test) { return std::string(test.param.name); });

class Conversion : public ::testing::Test {
protected:
    // Reads the fixture back and converts it; the blocks go at tear-down.
    const unsigned char* convert(const BmpFixture& fixture)
    {
        writeBmp("picture.bmp", fixture);
        bits = readBmpFile("picture.bmp", &info);
        if (!bits)
            return nullptr;
        rgb = bgrToRgbImage(info, bits);
        return rgb;
    }
    void TearDown() override
    {
        std::free(rgb);
        if (bits) {
            std::free(info);
            std::free(bits);
        }
    }
    ScopedTempDir dir;
    BmpInfo* info = nullptr;
    unsigned char* bits = nullptr;
    unsigned char* rgb = nullptr;
};

TEST_F(Conversion, BlueGreenRedBecomesRedGreenBlue)
{
    BmpFixture fixture;
    fixture.width = 1;
    fixture.height = 1;
    fixture.bits = {10, 20, 30, 0};
    const unsigned char* pixels = convert(fixture);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 30);
    EXPECT_EQ(pixels[1], 20);
    EXPECT_EQ(pixels[2], 10);
    EXPECT_EQ(pixels[3], 0);
}

TEST_F(Conversion, OnePixelWideRowsAreFourBytesWithTheFilePaddingDropped)
{
    BmpFixture fixture;
    fixture.width = 1;
    fixture.height = 3;
    fixture.bits = {1, 2, 3, 0xEE, 4, 5, 6, 0xEE, 7, 8, 9, 0xEE};
    const unsigned char* pixels = convert(fixture);
    ASSERT_NE(pixels, nullptr);
    const unsigned char expected[] = {3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0};
    EXPECT_EQ(std::memcmp(pixels, expected, sizeof expected), 0);
}

TEST_F(Conversion, RowsKeepTheFileOrderWithoutFlipping)
{
    // Width 3, height 2: rows of 9 pixel bytes and 3 padding bytes.
    BmpFixture fixture = solidBmp(3, 2, 0, 0, 0);
    fixture.bits[0] = 11;   // bottom row, first pixel, blue
    fixture.bits[12] = 22;  // top row, first pixel, blue
    fixture.bits[20] = 33;  // top row, last pixel, red
    const unsigned char* pixels = convert(fixture);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[2], 11);
    EXPECT_EQ(pixels[14], 22);
    EXPECT_EQ(pixels[18], 33);
}

TEST_F(Conversion, LeavesItsInputBlocksUnchanged)
{
    const BmpFixture fixture = solidBmp(3, 2, 200, 100, 50);
    ASSERT_NE(convert(fixture), nullptr);
    const std::vector<uint8_t> file = bmpFileBytes(fixture);
    EXPECT_EQ(std::memcmp(info, file.data() + 14, 40), 0);
    EXPECT_EQ(std::memcmp(bits, fixture.bits.data(), fixture.bits.size()), 0);
}

TEST(Reader, MissingFileGivesNull)
{
    ScopedTempDir dir;
    BmpInfo* info = nullptr;
    EXPECT_EQ(readBmpFile("absent.bmp", &info), nullptr);
}

}  // namespace
