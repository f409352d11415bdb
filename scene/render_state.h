// The fixed OpenGL state under which every frame is drawn.
#pragma once

// Depth test, culling of clockwise faces, one positional light fixed relative
// to the viewer, colour-tracked white material, 2D texturing in modulate mode
// and a black clear colour. Needs a current context whose modelview matrix is
// still the identity, so that the light lands at (0, 150, 150) in eye space.
void initRenderState();
