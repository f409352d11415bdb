// Which way a key turns the view, independent of any toolkit's key codes.
#pragma once

enum class ViewKey { Up, Down, Left, Right, Other };

// A toolkit's codes of the four arrow keys; each shell names its own.
struct ArrowKeyCodes {
    unsigned long long up, down, left, right;
};

// The way a key code turns the view: an arrow, or Other for any other key.
ViewKey viewKeyOf(unsigned long long code, const ArrowKeyCodes& arrows);

// One key press: Up and Down turn about the view's horizontal axis (angleX),
// Left and Right about the model's vertical axis (angleY), by 5 degrees; any
// key, arrow or not, then reduces both angles. The caller asks for the repaint.
void turnView(ViewKey key);
