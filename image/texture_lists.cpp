#include "image/texture_lists.h"

#include "core/app_state.h"
#include "image/texture_image.h"
#include "scene/opengl.h"

namespace {

// Records the texture's wrap, filters and image. The pixel-store calls are
// carried out at once, not recorded, so they govern how the image is copied
// into the list now.
unsigned int compileTextureList(const TextureImage& image)
{
    const unsigned int list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    setUnpackForRgbBuffer();
    glTexImage2D(GL_TEXTURE_2D, 0, 3, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE, image.rgb);
    glEndList();
    return list;
}

}  // namespace

void compileTextureLists()
{
    struct SceneTexture { const char* fileName; unsigned int* list; };
    const SceneTexture textures[] = {
        {"sky.bmp", &appState.skyList},
        {"water.bmp", &appState.waterList},
        {"grass.bmp", &appState.grassList},
        {"rock.bmp", &appState.rockList},
    };
    for (const SceneTexture& texture : textures) {
        TextureImage image;
        if (!loadTextureImage(texture.fileName, image))
            return;
        *texture.list = compileTextureList(image);
        releaseTextureImage(image);
    }
}
