// render_frame WIDTH HEIGHT ANGLE_X ANGLE_Y OUT.ppm [TEXTURE_DIR]
// Draws one frame of the scene headless, the way the window's creation, size
// and paint handling would, and writes it as a binary PPM.
#include "core/app_state.h"
#include "scene/frame.h"
#include "scene/projection.h"
#include "scene/render_state.h"
#include "tests/support/osmesa_context.h"

#if VANDREL_HAVE_TEXTURE_LISTS
#include "image/texture_lists.h"
#endif

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: render_frame WIDTH HEIGHT ANGLE_X ANGLE_Y OUT.ppm [TEXTURE_DIR]\n");
    return 2;
}

bool parseInt(const char* text, int low, int high, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool parseAngle(const char* text, float& value)
{
    char* end = nullptr;
    value = std::strtof(text, &end);
    return end != text && *end == '\0';
}

bool loadTextures(const char* directory)
{
#if VANDREL_HAVE_TEXTURE_LISTS
    // The pictures are looked up in the current directory.
    if (chdir(directory) != 0) {
        std::perror(directory);
        return false;
    }
    compileTextureLists();
    return true;
#else
    std::fprintf(stderr, "render_frame: built without texture loading; ignoring %s\n", directory);
    return true;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    int width = 0, height = 0;
    if (argc != 6 && argc != 7)
        return usage();
    if (!parseInt(argv[1], 1, 16384, width) || !parseInt(argv[2], 1, 16384, height)
        || !parseAngle(argv[3], appState.angleX) || !parseAngle(argv[4], appState.angleY))
        return usage();

    // The output path is relative to where the tool was started, not to the
    // texture directory.
    char* outPath = realpath(".", nullptr);
    std::string out = argv[5][0] == '/' || !outPath ? argv[5] : std::string(outPath) + "/" + argv[5];
    std::free(outPath);

    OffscreenContext offscreen;
    if (!openOffscreenContext(offscreen, width, height)) {
        std::fprintf(stderr, "render_frame: cannot create an off-screen context\n");
        return 1;
    }
    initRenderState();
    if (argc == 7 && !loadTextures(argv[6])) {
        closeOffscreenContext(offscreen);
        return 1;
    }
    resizeProjection(width, height);
    drawFrame();
    const bool written = writePpm(out.c_str(), width, height);
    closeOffscreenContext(offscreen);
    if (!written) {
        std::perror(out.c_str());
        return 1;
    }
    return 0;
}
