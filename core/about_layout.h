// The About dialog's template as data, for shells that build the window
// themselves: the same caption, size and controls as dialog 102 of the
// resource script, in dialog units and in tab order.
#pragma once

enum class AboutControlKind { DefaultButton, GroupBox, Text };

struct AboutControl {
    AboutControlKind kind;
    int id;            // -1 for the fixed labels and frames
    const char* text;  // the template's text; the report replaces the values
    int x, y, width, height;
};

extern const char* const aboutCaption;
extern const int aboutDialogWidth;
extern const int aboutDialogHeight;
extern const AboutControl aboutControls[];
extern const int aboutControlCount;
