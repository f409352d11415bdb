#!/usr/bin/env python3
"""Writes the seed inputs of bmp_fuzz into corpus/: small BMP files, well
formed and slightly off, so the fuzzer starts past the magic and the sizes."""
import os
import struct

def bmp(width, height, bit_count=24, compression=0, size_image=0, info_size=40,
        colours=0, bits=None, off_bits=None):
    info = struct.pack('<IiiHHIIiiII', info_size, width, height, 1, bit_count,
                       compression, size_image, 2835, 2835, colours, 0)
    info += bytes(max(0, info_size - 40)) + bytes(4 * colours)
    if off_bits is None:
        off_bits = 14 + len(info)
    if bits is None:
        stride = (bit_count * abs(width) + 31) // 32 * 4
        bits = bytes((i * 37 + 11) % 256 for i in range(stride * abs(height)))
    header = struct.pack('<HIHHI', 0x4D42, 14 + len(info) + len(bits), 0, 0, off_bits)
    return header + info + bits

seeds = {
    'rgb24_2x2.bmp': bmp(2, 2),
    'rgb24_3x2.bmp': bmp(3, 2),
    'rgb24_1x4.bmp': bmp(1, 4),
    # Wide enough for the SIMD row conversions (16 pixels a step) and a tail.
    'rgb24_16x1.bmp': bmp(16, 1),
    'rgb24_37x3.bmp': bmp(37, 3),
    'rgb24_top_down.bmp': bmp(4, -2),
    'rgb24_size_image.bmp': bmp(2, 2, size_image=100, bits=bytes(range(120))),
    'rgb24_v5_header.bmp': bmp(2, 2, info_size=124),
    'palette8_4x2.bmp': bmp(4, 2, bit_count=8, colours=256),
    'rle8_2x2.bmp': bmp(2, 2, bit_count=8, compression=1, size_image=6, colours=2,
                        bits=bytes([2, 1, 2, 0, 0, 1])),
    'height0.bmp': bmp(4, 0),
}

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
