#pragma once

// The modal "About OpenGL" window with its top-left corner at the given
// screen point; returns when it has been closed with OK (clicked, or Space),
// Enter or its close box (Escape does not close it). Reads the report from
// the current context, or, when contextCurrent is false (a display without
// OpenGL), shows the report of no context without calling OpenGL. Each text
// widget's argument() is its control identifier (TEXT_GL_VENDOR and so on).
void runAboutWindow(int x, int y, bool contextCurrent);
