// Writes the viewer's four texture pictures, "sky.bmp", "water.bmp",
// "grass.bmp" and "rock.bmp", into the directory given (the current one by
// default): 256 x 256, 24-bit, uncompressed, bottom row first. The pictures
// are procedural and tile seamlessly. Integer arithmetic only, so every build
// on every machine writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int side = 256;

struct Colour { int r, g, b; };

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

int lerp(int a, int b, int t256) { return a + (b - a) * t256 / 256; }

// Smoothly interpolated lattice noise, 0..255, with lattice points every
// `cell` pixels (a power of two up to 256); it repeats every 256 pixels.
int valueNoise(int x, int y, int cell, uint32_t seed)
{
    const int period = side / cell;
    const int gx = x / cell, gy = y / cell;
    const int tx = x % cell * 256 / cell, ty = y % cell * 256 / cell;
    const int sx = tx * tx * (3 * 256 - 2 * tx) / (256 * 256);
    const int sy = ty * ty * (3 * 256 - 2 * ty) / (256 * 256);
    auto corner = [&](int cx, int cy) {
        return static_cast<int>(hash(static_cast<uint32_t>(cx % period), static_cast<uint32_t>(cy % period), seed) & 255u);
    };
    const int bottom = lerp(corner(gx, gy), corner(gx + 1, gy), sx);
    const int top = lerp(corner(gx, gy + 1), corner(gx + 1, gy + 1), sx);
    return lerp(bottom, top, sy);
}

// Octaves of noise from `cell` down to 2 pixels, each half the weight of the
// one before; 0..255.
int fractalNoise(int x, int y, int cell, uint32_t seed)
{
    int sum = 0, weights = 0;
    for (int weight = 256; cell >= 2; cell /= 2, weight /= 2) {
        sum += valueNoise(x, y, cell, seed++) * weight;
        weights += weight;
    }
    return sum / weights;
}

int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

Colour mix(Colour a, Colour b, int t256)
{
    return {lerp(a.r, b.r, t256), lerp(a.g, b.g, t256), lerp(a.b, b.b, t256)};
}

// Blue from a pale horizon (bottom) to deep blue (top), with soft clouds.
Colour sky(int x, int y)
{
    const Colour base = mix({170, 205, 245}, {35, 85, 200}, y);
    const int cloud = clampByte((fractalNoise(x, y, 64, 11) - 128) * 5);
    return mix(base, {250, 250, 255}, cloud);
}

// Rows of waves bent by noise, with bright crests.
Colour water(int x, int y)
{
    const int phase = y * 8 + x * 2 + fractalNoise(x, y, 64, 23) * 2;
    const int wave = std::abs((phase & 255) - 128) * 2;  // a triangle wave, 0..256
    Colour c = mix({15, 55, 110}, {40, 120, 170}, wave);
    if (wave > 236)
        c = mix(c, {200, 230, 245}, (wave - 236) * 12);
    return c;
}

// Fine green noise with darker tufts and a few light blades.
Colour grass(int x, int y)
{
    const int fine = fractalNoise(x, y, 16, 37);
    const int tufts = valueNoise(x, y, 32, 41);
    Colour c = mix({20, 70, 15}, {95, 170, 45}, fine);
    c = mix(c, {10, 45, 10}, clampByte((128 - tufts) * 2) / 2);
    if ((hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 43) & 31u) == 0)
        c = mix(c, {170, 210, 90}, 160);
    return c;
}

// Grey stone noise crossed by dark cracks where a second noise is mid-grey.
Colour rock(int x, int y)
{
    const int grain = fractalNoise(x, y, 64, 59);
    const int speckle = static_cast<int>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 61) & 15u);
    const int grey = 70 + grain * 5 / 8 + speckle;
    Colour c = {grey + 6, grey + 3, grey};
    const int crack = std::abs(fractalNoise(x, y, 32, 67) - 128);
    if (crack < 5)
        c = mix(c, {30, 28, 26}, (5 - crack) * 50);
    return c;
}

void putLe(std::vector<unsigned char>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

bool writePicture(const std::string& path, Colour (*picture)(int, int))
{
    const uint32_t stride = side * 3;  // already a multiple of 4
    const uint32_t imageSize = stride * side;
    std::vector<unsigned char> out;
    putLe(out, 0x4D42, 2);            // bfType "BM"
    putLe(out, 54 + imageSize, 4);    // bfSize
    putLe(out, 0, 4);                 // bfReserved1, bfReserved2
    putLe(out, 54, 4);                // bfOffBits
    putLe(out, 40, 4);                // biSize
    putLe(out, side, 4);              // biWidth
    putLe(out, side, 4);              // biHeight: bottom row first
    putLe(out, 1, 2);                 // biPlanes
    putLe(out, 24, 2);                // biBitCount
    putLe(out, 0, 4);                 // biCompression: none
    putLe(out, imageSize, 4);         // biSizeImage
    putLe(out, 2835, 4);              // 72 dots per inch
    putLe(out, 2835, 4);
    putLe(out, 0, 4);                 // biClrUsed
    putLe(out, 0, 4);                 // biClrImportant
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const Colour c = picture(x, y);
            out.push_back(static_cast<unsigned char>(clampByte(c.b)));
            out.push_back(static_cast<unsigned char>(clampByte(c.g)));
            out.push_back(static_cast<unsigned char>(clampByte(c.r)));
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? std::string(argv[1]) + "/" : std::string();
    struct Picture { const char* name; Colour (*colour)(int, int); };
    const Picture pictures[] = {{"sky.bmp", sky}, {"water.bmp", water}, {"grass.bmp", grass}, {"rock.bmp", rock}};
    for (const Picture& picture : pictures) {
        if (!writePicture(dir + picture.name, picture.colour)) {
            std::fprintf(stderr, "texgen: cannot write %s%s\n", dir.c_str(), picture.name);
            return 1;
        }
    }
    return 0;
}
