// The conversion works on four pixels at a time with a pixel-by-pixel tail;
// every width from 1 to 13 crosses each split of a row.
#include "image/rgb_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

class ConversionWidth : public ::testing::TestWithParam<int32_t> {};

TEST_P(ConversionWidth, EveryPixelReversedAndPaddingZero)
{
    const int32_t width = GetParam(), height = 3;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    BmpInfo info = {};
    info.bmiHeader = {40, width, height, 1, 24, bmpCompressionNone, 0, 0, 0, 0, 0};
    // Non-zero in the padding too, which must not reach the RGB buffer.
    std::vector<unsigned char> bits(stride * height);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<unsigned char>(i * 7 + 1);

    unsigned char* rgb = bgrToRgbImage(&info, bits.data());
    ASSERT_NE(rgb, nullptr);
    for (size_t i = 0; i < bits.size(); ++i) {
        const size_t column = i % stride;
        const bool pixelByte = column < static_cast<size_t>(width) * 3;
        const int expected = pixelByte ? bits[i - column % 3 + 2 - column % 3] : 0;
        ASSERT_EQ(rgb[i], expected) << "width " << width << ", byte " << i;
    }
    std::free(rgb);
}

INSTANTIATE_TEST_SUITE_P(Widths, ConversionWidth, ::testing::Range(1, 14));
