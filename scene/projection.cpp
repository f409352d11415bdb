#include "scene/projection.h"

#include "core/opengl.h"
#include "core/x87_precision.h"

namespace {

// Half the extent of the shorter side in model units; also the depth range.
const float halfExtent = 80.0f;

} // namespace

OrthoBounds orthoBounds(int width, int height)
{
    // A minimized window reports a width of 0, which would divide by zero.
    // Nothing is visible through a zero-wide viewport anyway, so a width of 0
    // is bounded as if it were 1: the bounds stay finite, and the next size
    // with a real width rebuilds the full projection from the identity.
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;

    const double half = halfExtent;
    OrthoBounds bounds{-half, half, -half, half, -half, half};
    // Multiplication first, in double: the integers convert exactly, and the
    // negative bound is the exact negation of the positive one.
    if (width <= height) {
        bounds.bottom = (-half * height) / width;
        bounds.top = (height * half) / width;
    } else {
        bounds.left = (-half * width) / height;
        bounds.right = (width * half) / height;
    }
    return bounds;
}

void resizeProjection(int width, int height)
{
    // The bounds come first, at 53-bit precision: the process may be at
    // another one (Linux starts it at 64 bits, and a driver may leave any in
    // any call), and then they would not round as double arithmetic does
    // (orthoBounds counts a height of 0 as 1 itself). The precision found is
    // put back once glOrtho has them: the compiler may carry them to the
    // call through the x87 unit, whose loads an emulator rounds to the
    // precision set.
    const unsigned short found = enterX87DoublePrecision();
    const OrthoBounds b = orthoBounds(width, height);
    computedBeforeHere(&b);
    if (height == 0)
        height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(b.left, b.right, b.bottom, b.top, b.zNear, b.zFar);
    restoreX87Control(found);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
