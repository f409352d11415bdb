// A few-line BMP writer for the tests: a well-formed small 24-bit picture by
// default, with every header field open to change, so a case shows its fault
// in one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BmpFixture {
    uint16_t type = 0x4D42;
    uint32_t offBits = 54;       // the header block is offBits - 14 bytes
    uint32_t infoSize = 40;
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    std::vector<uint8_t> bits = patternBytes(16);  // written from offBits on
    size_t fileLength = SIZE_MAX;                  // cut the file after this many bytes

    // Distinct, non-zero bytes: 1, 2, 3, ...
    static std::vector<uint8_t> patternBytes(size_t count);
};

std::vector<uint8_t> bmpFileBytes(const BmpFixture& fixture);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void writeBmp(const std::string& path, const BmpFixture& fixture);

// A 24-bit bottom-up picture of one colour (red, green, blue).
BmpFixture solidBmp(int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue);

// Creates an empty directory, makes it current, and on destruction goes back
// and removes it with its content.
class ScopedTempDir {
public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};
