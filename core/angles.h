#pragma once

// One view angle reduced to whole degrees within a turn: truncated toward zero
// and taken modulo 360 with the sign of the angle, so -5 stays -5 and 360 is 0.
float reduceAngle(float angle);
