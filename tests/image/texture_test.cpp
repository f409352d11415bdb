// Texture loading against real Mesa OpenGL: the scene's display lists and the
// stand-alone loaders, read back from the context.
#include "core/app_state.h"
#include "core/opengl.h"
#include "image/texture_lists.h"
#include "image/texture_loader.h"
#include "tests/image/bmp_fixture.h"
#include "tests/support/osmesa_context.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace {

struct Texel { int r = 0, g = 0, b = 0; };
bool operator==(const Texel& a, const Texel& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
std::ostream& operator<<(std::ostream& out, const Texel& t) { return out << t.r << "," << t.g << "," << t.b; }

// The names of the files opened in a directory from now on, in order, as the
// kernel reports them.
class OpenedFiles {
public:
    explicit OpenedFiles(const std::string& dir)
        : fd_(inotify_init1(IN_NONBLOCK)) { inotify_add_watch(fd_, dir.c_str(), IN_OPEN); }
    ~OpenedFiles() { close(fd_); }
    std::vector<std::string> names()
    {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        while ((length = read(fd_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0)
                    names.emplace_back(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int fd_;
};

class GlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openOffscreenContext(context, 16, 16));
        appState.skyList = appState.waterList = appState.grassList = appState.rockList = 0;
    }
    void TearDown() override { closeOffscreenContext(context); }

    // Level 0 of the current texture of this target, tightly packed.
    std::vector<Texel> textureTexels(GLenum target)
    {
        GLint width = 0, height = 1;
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
        if (target == GL_TEXTURE_2D)
            glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &height);
        std::vector<unsigned char> bytes(static_cast<size_t>(width * height) * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(target, 0, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
        std::vector<Texel> texels;
        for (size_t i = 0; i + 2 < bytes.size(); i += 3)
            texels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
        return texels;
    }
    GLint texParameter(GLenum target, GLenum name)
    {
        GLint value = 0;
        glGetTexParameteriv(target, name, &value);
        return value;
    }
    GLint levelWidth(GLenum target, GLint level)
    {
        GLint width = 0;
        glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &width);
        return width;
    }

    ScopedTempDir dir;
    OffscreenContext context;
};

// ---- compileTextureLists ----

struct SceneFile { const char* name; unsigned int AppState::*list; Texel colour; };
const SceneFile sceneFiles[] = {
    {"sky.bmp", &AppState::skyList, {40, 90, 250}},
    {"water.bmp", &AppState::waterList, {10, 120, 160}},
    {"grass.bmp", &AppState::grassList, {30, 180, 20}},
    {"rock.bmp", &AppState::rockList, {128, 128, 120}},
};

void writeSceneFiles()
{
    for (const SceneFile& file : sceneFiles)
        writeBmp(file.name, solidBmp(4, 2, static_cast<uint8_t>(file.colour.r), static_cast<uint8_t>(file.colour.g),
                                     static_cast<uint8_t>(file.colour.b)));
}

struct ListCase {
    const char* name;
    std::function<void()> change;  // applied after the four good files are written
    size_t listsMade;
    std::vector<std::string> opened;
    const char* blackFile;         // a file whose list defines an all-black texture
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

const ListCase listCases[] = {
    {"AllFourFiles", [] {}, 4, {"sky.bmp", "water.bmp", "grass.bmp", "rock.bmp"}, nullptr},
    {"WaterMissing", [] { remove("water.bmp"); }, 1, {"sky.bmp"}, nullptr},
    {"SkyMissing", [] { remove("sky.bmp"); }, 0, {}, nullptr},
    {"GrassNotABmp", [] { writeBytes("grass.bmp", {'P', '6'}); }, 2, {"sky.bmp", "water.bmp", "grass.bmp"}, nullptr},
    {"GrassTopDown",
     [] {
         BmpFixture topDown = solidBmp(4, 2, 1, 2, 3);
         topDown.height = -2;
         writeBmp("grass.bmp", topDown);
     },
     2, {"sky.bmp", "water.bmp", "grass.bmp"}, nullptr},
    {"Rock8Bit",
     [] {
         BmpFixture palette = solidBmp(4, 2, 9, 9, 9);
         palette.bitCount = 8;
         palette.offBits = 54 + 1024;
         writeBmp("rock.bmp", palette);
     },
     4, {"sky.bmp", "water.bmp", "grass.bmp", "rock.bmp"}, "rock.bmp"},
};

class SceneLists : public GlTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(SceneLists, CompileInOrderAndStopAtTheFirstFailure)
{
    const ListCase& c = GetParam();
    writeSceneFiles();
    c.change();
    OpenedFiles opened(dir.path());

    compileTextureLists();

    EXPECT_EQ(opened.names(), c.opened);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Compiling defines no texture yet.
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 0), 0);
    std::vector<unsigned int> names;
    for (size_t i = 0; i < 4; ++i) {
        const SceneFile& file = sceneFiles[i];
        const unsigned int list = appState.*file.list;
        SCOPED_TRACE(file.name);
        if (i >= c.listsMade) {
            EXPECT_EQ(list, 0u);
            continue;
        }
        ASSERT_NE(list, 0u);
        EXPECT_TRUE(glIsList(list));
        for (unsigned int earlier : names)
            EXPECT_NE(list, earlier);
        names.push_back(list);

        glCallList(list);
        const bool black = c.blackFile && std::string(c.blackFile) == file.name;
        const std::vector<Texel> texels = textureTexels(GL_TEXTURE_2D);
        ASSERT_EQ(texels.size(), 8u);
        for (const Texel& texel : texels)
            EXPECT_EQ(texel, black ? Texel() : file.colour);
        EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), GL_REPEAT);
        EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
        EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    }
}

INSTANTIATE_TEST_SUITE_P(Texture, SceneLists, ::testing::ValuesIn(listCases),
                         [](const ::testing::TestParamInfo<ListCase>& test) { return std::string(test.param.name); });

TEST_F(GlTest, CallingAListRedefinesTheTextureAndItsParameters)
{
    writeSceneFiles();
    compileTextureLists();
    ASSERT_NE(appState.rockList, 0u);
    glCallList(appState.skyList);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);

    glCallList(appState.rockList);
    EXPECT_EQ(textureTexels(GL_TEXTURE_2D).at(0), sceneFiles[3].colour);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    glCallList(0);
    EXPECT_EQ(textureTexels(GL_TEXTURE_2D).at(0), sceneFiles[3].colour);
}

// ---- loadBmpTexture, loadBmpTextureMipmapped ----

// Every pixel a different colour, so a misplaced texel shows.
Texel gradient(int x, int y) { return {(x * 4) % 256, (y * 4) % 256, (x * 3 + y * 5 + 7) % 256}; }

BmpFixture gradientBmp(int width, int height)
{
    BmpFixture f = solidBmp(width, height, 0, 0, 0);
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Texel t = gradient(x, y);
            uint8_t* pixel = &f.bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
            pixel[0] = static_cast<uint8_t>(t.b);
            pixel[1] = static_cast<uint8_t>(t.g);
            pixel[2] = static_cast<uint8_t>(t.r);
        }
    }
    return f;
}

struct LoaderCase {
    int width, height;
    bool mipmapped;
    GLenum target;
};

void PrintTo(const LoaderCase& c, std::ostream* out)
{
    *out << c.width << "x" << c.height << (c.mipmapped ? " mipmapped" : "");
}

class Loader : public GlTest, public ::testing::WithParamInterface<LoaderCase> {};

TEST_P(Loader, PicksTheTargetAndKeepsEveryTexel)
{
    const LoaderCase& c = GetParam();
    writeBmp("picture.bmp", gradientBmp(c.width, c.height));

    const int result = c.mipmapped ? loadBmpTextureMipmapped("picture.bmp") : loadBmpTexture("picture.bmp");

    ASSERT_EQ(result, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const GLenum other = c.target == GL_TEXTURE_2D ? GL_TEXTURE_1D : GL_TEXTURE_2D;
    EXPECT_EQ(levelWidth(other, 0), 0) << "the other target stays undefined";
    const std::vector<Texel> texels = textureTexels(c.target);
    ASSERT_EQ(texels.size(), static_cast<size_t>(c.width * c.height));
    if (c.target == GL_TEXTURE_2D) {
        EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 0), c.width);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(texels[static_cast<size_t>(y * c.width + x)], gradient(x, y)) << x << "," << y;
    } else {
        // A row or a column, texel i from pixel i.
        for (int i = 0; i < static_cast<int>(texels.size()); ++i)
            ASSERT_EQ(texels[static_cast<size_t>(i)], c.height == 1 ? gradient(i, 0) : gradient(0, i)) << i;
    }
    EXPECT_EQ(texParameter(c.target, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(texParameter(c.target, GL_TEXTURE_MIN_FILTER), c.mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    const int side = static_cast<int>(texels.size()) / (c.target == GL_TEXTURE_2D ? c.height : 1);
    EXPECT_EQ(levelWidth(c.target, 1), c.mipmapped && side > 1 ? side / 2 : 0) << "level 1";
    EXPECT_EQ(texParameter(c.target, GL_TEXTURE_WRAP_S), GL_REPEAT) << "no wrap mode is set";
}

const LoaderCase loaderCases[] = {
    {64, 1, false, GL_TEXTURE_1D}, {1, 64, false, GL_TEXTURE_1D}, {1, 1, false, GL_TEXTURE_1D},
    {64, 64, false, GL_TEXTURE_2D}, {4, 2, false, GL_TEXTURE_2D},
    {64, 1, true, GL_TEXTURE_1D},  {1, 64, true, GL_TEXTURE_1D},  {1, 1, true, GL_TEXTURE_1D},
    {64, 64, true, GL_TEXTURE_2D}, {4, 2, true, GL_TEXTURE_2D},
};

INSTANTIATE_TEST_SUITE_P(Texture, Loader, ::testing::ValuesIn(loaderCases));

// Whether this context holds to OpenGL 1.1, where texture sides must be powers
// of two. The test runs twice: as Mesa comes, and held to 1.1 by its override
// variables; VANDREL_EXPECT_GL11 says which run this is, so a run that
// silently got the wrong profile fails instead of testing the other branch.
bool heldToGl11()
{
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const bool gl11 = version.rfind("1.1", 0) == 0 && extensions.find("GL_ARB_texture_non_power_of_two") == std::string::npos;
    const bool expected = std::getenv("VANDREL_EXPECT_GL11") != nullptr;
    EXPECT_EQ(gl11, expected) << "GL_VERSION " << version;
    return gl11;
}

TEST_F(GlTest, SidesThatAreNotPowersOfTwoAreAnErrorOnlyUnderOpenGL11)
{
    const bool gl11 = heldToGl11();
    writeBmp("picture.bmp", gradientBmp(6, 3));
    EXPECT_EQ(loadBmpTexture("picture.bmp"), 0) << "the loader does not look at OpenGL's errors";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(gl11 ? GL_INVALID_VALUE : GL_NO_ERROR));
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 0), gl11 ? 0 : 6);

    // The scene's list records the same error each time it is called, and
    // leaves the texture that was current before it.
    writeSceneFiles();
    writeBmp("water.bmp", gradientBmp(6, 3));
    compileTextureLists();
    ASSERT_NE(appState.rockList, 0u);
    glCallList(appState.skyList);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glCallList(appState.waterList);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(gl11 ? GL_INVALID_VALUE : GL_NO_ERROR));
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 0), gl11 ? 4 : 6);
    if (gl11) {
        EXPECT_EQ(textureTexels(GL_TEXTURE_2D).at(0), sceneFiles[0].colour) << "still the sky's picture";
    }
}

// A width of -1 (rows of no bytes), and a width of -2 at a height of 0 (no
// rows), are read and converted into an empty buffer, which OpenGL then
// refuses for the negative width: the sky's list records GL_INVALID_VALUE
// each time it runs, and the pictures after it load.
struct EmptySize { int32_t width, height; };
void PrintTo(const EmptySize& size, std::ostream* out) { *out << size.width << " x " << size.height; }

class EmptyPicture : public GlTest, public ::testing::WithParamInterface<EmptySize> {};

TEST_P(EmptyPicture, GivesAListThatOpenGLRefuses)
{
    writeSceneFiles();
    BmpFixture empty = solidBmp(4, 2, 1, 2, 3);
    empty.width = GetParam().width;
    empty.height = GetParam().height;
    empty.bits.clear();
    writeBmp("sky.bmp", empty);
    compileTextureLists();
    ASSERT_NE(appState.skyList, 0u);
    ASSERT_NE(appState.rockList, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glCallList(appState.skyList);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 0), 0);
    for (size_t i = 1; i < 4; ++i) {
        glCallList(appState.*sceneFiles[i].list);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << sceneFiles[i].name;
        EXPECT_EQ(textureTexels(GL_TEXTURE_2D).at(0), sceneFiles[i].colour) << sceneFiles[i].name;
    }

    // The stand-alone loader goes on to OpenGL likewise.
    EXPECT_EQ(loadBmpTexture("sky.bmp"), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
}

INSTANTIATE_TEST_SUITE_P(NegativeWidth, EmptyPicture, ::testing::Values(EmptySize {-1, 64}, EmptySize {-2, 0}),
                         [](const ::testing::TestParamInfo<EmptySize>& test) {
                             return "WidthMinus" + std::to_string(-test.param.width) + "Height" +
                                    std::to_string(test.param.height);
                         });

TEST_F(GlTest, LoadersOnAFileThatFailsChangeNoState)
{
    BmpFixture topDown = solidBmp(4, 2, 1, 2, 3);
    topDown.height = -2;
    writeBmp("top_down.bmp", topDown);
    const GLenum names[] = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS};
    const GLint values[] = {1, 7, 2, 3};
    for (size_t i = 0; i < 4; ++i)
        glPixelStorei(names[i], values[i]);

    for (const char* file : {"absent.bmp", "top_down.bmp"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(loadBmpTexture(file), -1);
        EXPECT_EQ(loadBmpTextureMipmapped(file), -1);
    }

    for (size_t i = 0; i < 4; ++i) {
        GLint value = -1;
        glGetIntegerv(names[i], &value);
        EXPECT_EQ(value, values[i]) << "pixel-store setting " << i;
    }
    EXPECT_EQ(levelWidth(GL_TEXTURE_1D, 0), 0);
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 0), 0);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
