#include "core/view_keys.h"

#include "core/angles.h"
#include "core/app_state.h"

ViewKey viewKeyOf(unsigned long long code, const ArrowKeyCodes& arrows)
{
    if (code == arrows.up)
        return ViewKey::Up;
    if (code == arrows.down)
        return ViewKey::Down;
    if (code == arrows.left)
        return ViewKey::Left;
    if (code == arrows.right)
        return ViewKey::Right;
    return ViewKey::Other;
}

void turnView(ViewKey key)
{
    const float step = 5.0f;
    if (key == ViewKey::Up)
        appState.angleX -= step;
    if (key == ViewKey::Down)
        appState.angleX += step;
    if (key == ViewKey::Left)
        appState.angleY -= step;
    if (key == ViewKey::Right)
        appState.angleY += step;
    appState.angleX = reduceAngle(appState.angleX);
    appState.angleY = reduceAngle(appState.angleY);
}
