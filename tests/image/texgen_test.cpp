// The texture generator against the pictures committed beside the program.
#include "image/bmp_reader.h"
#include "tests/image/bmp_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// PATH for the shell, quoted whole: a clone's path may hold spaces.
std::string shellWord(const std::string& path)
{
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

const char* const pictures[] = {"sky.bmp", "water.bmp", "grass.bmp", "rock.bmp"};

TEST(Texgen, WritesTheCommittedPicturesByteForByte)
{
    ScopedTempDir dir;
    const std::string runner = TEXGEN_RUNNER;
    const std::string command = (runner.empty() ? "" : shellWord(runner) + " ") + shellWord(TEXGEN_PATH) + " " +
                                shellWord(dir.path());
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : pictures) {
        SCOPED_TRACE(name);
        const std::vector<char> generated = fileBytes(dir.path() + "/" + name);
        ASSERT_FALSE(generated.empty());
        EXPECT_TRUE(generated == fileBytes(std::string(TEXTURES_DIR) + "/" + name))
            << "textures/ differs from the generator's output: run texgen in textures/";
    }
}

TEST(Texgen, CommittedPicturesAreDistinct256Square24BitImages)
{
    std::vector<std::vector<char>> seen;
    for (const char* name : pictures) {
        SCOPED_TRACE(name);
        const std::string path = std::string(TEXTURES_DIR) + "/" + name;
        BmpInfo* info = nullptr;
        unsigned char* bits = readBmpFile(path.c_str(), &info);
        ASSERT_NE(bits, nullptr);
        const BmpInfoHeader header = bmpInfoHeader(info);
        EXPECT_EQ(header.biWidth, 256);
        EXPECT_EQ(header.biHeight, 256);
        EXPECT_EQ(header.biBitCount, 24);
        EXPECT_EQ(header.biCompression, 0u);
        std::free(info);
        std::free(bits);
        const std::vector<char> bytes = fileBytes(path);
        for (const std::vector<char>& other : seen)
            EXPECT_FALSE(bytes == other);
        seen.push_back(bytes);
    }
}

}  // namespace
