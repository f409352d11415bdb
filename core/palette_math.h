#pragma once

// Intensity 0..255 of one channel of palette entry `index` for a channel of
// `bits` bits at bit position `shift`: the raw channel value scaled so that
// the channel's largest value gives 255, truncated toward zero. A channel of
// 0 bits gives 0.
unsigned char paletteIntensity(unsigned int index, unsigned int shift, unsigned int bits);

// Number of entries of a logical palette for a format of `colorBits` colour
// bits, or 0 when that count does not fit the palette's 16-bit entry count.
unsigned int paletteEntryCount(unsigned int colorBits);
