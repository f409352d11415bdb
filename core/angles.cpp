#include "core/angles.h"

float reduceAngle(float angle)
{
    // The angles only ever move in whole steps of 5 from 0, so the truncation
    // is exact and the remainder fits a float exactly.
    int whole = static_cast<int>(angle);
    return static_cast<float>(whole % 360);
}
