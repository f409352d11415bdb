#pragma once

// The modal "About OpenGL" window with its top-left corner at the given
// screen point; returns when it has been closed with OK, Enter or its close
// box (Escape does not close it). Reads the report from the current context,
// or with none current where the display has no OpenGL. Each text widget's
// argument() is its control identifier (TEXT_GL_VENDOR and so on).
void runAboutWindow(int x, int y);
