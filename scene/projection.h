// Viewport and the aspect-keeping orthographic projection.
#pragma once

// The six glOrtho arguments. (No "near"/"far": the Windows headers define
// those words away.)
struct OrthoBounds {
    double left, right, bottom, top, zNear, zFar;
};

// The shorter side spans -80..80 model units, the longer side proportionally
// more; depth -80..80. A width or height below 1 counts as 1.
OrthoBounds orthoBounds(int width, int height);

// Sets the viewport and the projection for a client area of width x height
// pixels, then leaves the modelview matrix mode with the identity loaded.
void resizeProjection(int width, int height);
