#include "core/palette_math.h"

unsigned char paletteIntensity(unsigned int index, unsigned int shift, unsigned int bits)
{
    // The mask keeps the low 8 bits of 2^bits - 1, so 8 bits or more give 255.
    unsigned char mask = bits >= 8 ? 255 : static_cast<unsigned char>((1u << bits) - 1u);
    if (mask == 0)
        return 0;
    unsigned int value = (shift >= 32 ? 0u : index >> shift) & mask;
    // Product first, in double precision, then truncation: 4 of 7 gives 145.
    double intensity = (value * 255.0) / mask;
    return static_cast<unsigned char>(static_cast<unsigned int>(intensity) & 0xFFu);
}

unsigned int paletteEntryCount(unsigned int colorBits)
{
    // palNumEntries is 16 bits wide: 2^16 entries and more cannot be described.
    if (colorBits >= 16)
        return 0;
    return 1u << colorBits;
}
