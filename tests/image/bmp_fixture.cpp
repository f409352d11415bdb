#include "tests/image/bmp_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace {

void putLe(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> BmpFixture::patternBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i % 255 + 1);
    return bytes;
}

std::vector<uint8_t> bmpFileBytes(const BmpFixture& f)
{
    std::vector<uint8_t> out;
    putLe(out, f.type, 2);
    putLe(out, 0, 4);  // bfSize, never read
    putLe(out, 0, 4);  // reserved
    putLe(out, f.offBits, 4);

    std::vector<uint8_t> info;
    putLe(info, f.infoSize, 4);
    putLe(info, static_cast<uint32_t>(f.width), 4);
    putLe(info, static_cast<uint32_t>(f.height), 4);
    putLe(info, 1, 2);
    putLe(info, f.bitCount, 2);
    putLe(info, f.compression, 4);
    putLe(info, f.sizeImage, 4);
    info.insert(info.end(), 16, 0);  // resolution and colour counts, never read
    // The header block is exactly offBits - 14 bytes: the information header
    // cut short, or followed by zero bytes (a colour table). One claimed
    // beyond 64 KiB is written short: such a file ends inside its header.
    const size_t headerBlock = f.offBits < 14 ? 0 : std::min<size_t>(f.offBits - 14, 65536);
    info.resize(headerBlock, 0);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), f.bits.begin(), f.bits.end());
    if (out.size() > f.fileLength)
        out.resize(f.fileLength);
    return out;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path);
}

void writeBmp(const std::string& path, const BmpFixture& fixture)
{
    writeBytes(path, bmpFileBytes(fixture));
}

BmpFixture solidBmp(int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue)
{
    BmpFixture f;
    f.width = width;
    f.height = height;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    f.bits.assign(stride * static_cast<size_t>(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = &f.bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
        }
    }
    return f;
}

ScopedTempDir::ScopedTempDir()
{
    char pattern[] = "/tmp/vandrel-image-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

ScopedTempDir::~ScopedTempDir()
{
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}
