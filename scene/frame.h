// Drawing one frame of the scene.
#pragma once

// Clears the buffers and draws the tetrahedron turned by appState.angleX
// about the view's horizontal axis and appState.angleY about its own
// vertical axis, each face after its texture list. Leaves the modelview
// matrix as it found it; the caller swaps the buffers.
void drawFrame();
