#include "tools/bench/read_timing.h"

#include "image/bmp_reader.h"
#include "image/rgb_image.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

using Clock = std::chrono::steady_clock;

Stats summarize(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.front(), samples.back()};
}

double timeOnce(const std::function<void()>& work, int repeat)
{
    const auto start = Clock::now();
    for (int i = 0; i < repeat; ++i)
        work();
    return std::chrono::duration<double>(Clock::now() - start).count() / repeat;
}

}  // namespace

// Round after round, so that drift of the machine touches all contenders
// alike.
std::vector<Stats> compare(const std::vector<std::function<void()>>& contenders, int rounds, int repeat)
{
    std::vector<std::vector<double>> samples(contenders.size());
    for (const auto& work : contenders)
        work();  // warm caches and lazy set-up
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < contenders.size(); ++i)
            samples[i].push_back(timeOnce(contenders[i], repeat));
    std::vector<Stats> result;
    for (auto& s : samples)
        result.push_back(summarize(s));
    return result;
}

std::string format(const Stats& s)
{
    char text[128];
    const auto unit = [](double seconds, char* out, size_t size) {
        if (seconds >= 1e-3)
            std::snprintf(out, size, "%.3f ms", seconds * 1e3);
        else
            std::snprintf(out, size, "%.1f us", seconds * 1e6);
    };
    char median[32], low[32], high[32];
    unit(s.median, median, sizeof median);
    unit(s.low, low, sizeof low);
    unit(s.high, high, sizeof high);
    std::snprintf(text, sizeof text, "%11s  (min %s, max %s)", median, low, high);
    return text;
}

void writeBmp(const std::string& path, int width, int height, int seed)
{
    const uint32_t stride = (static_cast<uint32_t>(width) * 3u + 3u) & ~3u;
    const uint32_t bitsSize = stride * static_cast<uint32_t>(height);
    std::vector<unsigned char> file(54 + bitsSize, 0);
    BmpFileHeader fileHeader {bmpMagic, 54 + bitsSize, 0, 0, 54};
    BmpInfoHeader info {40, width, height, 1, 24, bmpCompressionNone, bitsSize, 2835, 2835, 0, 0};
    std::memcpy(file.data(), &fileHeader, 14);
    std::memcpy(file.data() + 14, &info, 40);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = file.data() + 54 + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
            pixel[0] = static_cast<unsigned char>(x * 7 + seed);
            pixel[1] = static_cast<unsigned char>(y * 5 + seed * 3);
            pixel[2] = static_cast<unsigned char>((x ^ y) + seed * 11);
        }
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
}

void readAndCopy(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    std::fseek(file, 0, SEEK_END);
    const size_t size = static_cast<size_t>(std::ftell(file));
    std::fseek(file, 0, SEEK_SET);
    auto* bytes = static_cast<unsigned char*>(std::malloc(size));
    auto* copy = static_cast<unsigned char*>(std::malloc(size));
    if (std::fread(bytes, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    std::memcpy(copy, bytes, size);
    // Keeps the copy from being optimized away.
    asm volatile("" : : "r"(copy) : "memory");
    std::free(copy);
    std::free(bytes);
}

void readAndConvert(const char* path, BgrPath conversion)
{
    BmpInfo* info = nullptr;
    unsigned char* bits = readBmpFile(path, &info);
    unsigned char* rgb = bits ? bgrToRgbImageOnPath(info, bits, conversion) : nullptr;
    if (!rgb)
        std::abort();
    asm volatile("" : : "r"(rgb) : "memory");
    std::free(rgb);
    std::free(bits);
    std::free(info);
}

void benchReading(const std::string& dir, const char* heapNote, const ReadPeer* peer)
{
    const BgrPath fastest = bgrFastestPath();
    std::printf("\n# reading and converting a 24-bit BMP (readBmpFile + bgrToRgbImage), file in the OS cache,\n"
                "# %s\n# conversion path: %s (then the slower paths alone)\n",
                heapNote, bgrPathName(fastest));
    std::printf("%-6s %-14s %-44s %s\n", "size", "contender", "median per picture", "ratio to floor");
    for (int side : {256, 1024, 4096}) {
        const std::string path = dir + "/picture" + std::to_string(side) + ".bmp";
        writeBmp(path, side, side, side);
        if (peer && !peer->samePixels(path.c_str()))
            std::printf("WARNING: Vandrel's and %s's pixels differ at %d\n", peer->name, side);
        const int repeat = side <= 256 ? 200 : side <= 1024 ? 10 : 1;
        const int rounds = side <= 1024 ? 21 : 7;
        const char* p = path.c_str();
        std::vector<std::function<void()>> contenders = {[p] { readAndCopy(p); },
                                                         [p, fastest] { readAndConvert(p, fastest); }};
        std::vector<std::string> names = {"floor", std::string("Vandrel ") + bgrPathName(fastest)};
        for (BgrPath slower : {bgrPathSse2, bgrPathScalar})
            if (slower != fastest && bgrPathAvailable(slower)) {
                contenders.push_back([p, slower] { readAndConvert(p, slower); });
                names.push_back(std::string("  ") + bgrPathName(slower));
            }
        if (peer) {
            contenders.push_back([p, peer] { peer->load(p); });
            names.push_back(peer->name);
        }
        const auto stats = compare(contenders, rounds, repeat);
        for (size_t i = 0; i < stats.size(); ++i)
            std::printf("%4d²  %-14s %-44s %.2fx\n", side, names[i].c_str(), format(stats[i]).c_str(),
                        stats[i].median / stats[0].median);
        if (peer)
            std::printf("       Vandrel is %.2fx as fast as %s\n", stats.back().median / stats[1].median, peer->name);
        std::remove(p);
    }
}
