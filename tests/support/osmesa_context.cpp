#include "tests/support/osmesa_context.h"

#include <GL/osmesa.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

bool openOffscreenContext(OffscreenContext& offscreen, int width, int height)
{
    // Mesa keeps its shader cache in MESA_SHADER_CACHE_DIR, else under
    // XDG_CACHE_HOME, else in the home the user database names, whatever HOME
    // says: unless the caller names a folder, the tests and tools keep it
    // beside the program, in the build's folder (found at run time, so that
    // render_frame's bytes name no build folder).
    char program[4096];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length > 0) {
        std::string folder(program, static_cast<size_t>(length));
        folder = folder.substr(0, folder.rfind('/') + 1) + "mesa-shader-cache";
        setenv("MESA_SHADER_CACHE_DIR", folder.c_str(), 0);
    }
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context)
        return false;
    offscreen.context = context;
    offscreen.width = width;
    offscreen.height = height;
    offscreen.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    return OSMesaMakeCurrent(context, offscreen.pixels.data(), GL_UNSIGNED_BYTE, width, height) == GL_TRUE;
}

void closeOffscreenContext(OffscreenContext& offscreen)
{
    if (offscreen.context)
        OSMesaDestroyContext(static_cast<OSMesaContext>(offscreen.context));
    offscreen.context = nullptr;
}

Rgb readPixel(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Rgb{rgba[0], rgba[1], rgba[2]};
}

bool writePpm(const char* path, int width, int height)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3u);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    size_t row = static_cast<size_t>(width) * 3u;
    for (int y = height - 1; y >= 0; --y)
        std::fwrite(rgb.data() + static_cast<size_t>(y) * row, 1, row, file);
    return std::fclose(file) == 0;
}
