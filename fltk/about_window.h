#pragma once

// The modal "About OpenGL" window with its top-left corner at the given
// screen point; returns when it has been closed with OK, Enter or its close
// box (Escape does not close it). Reads the report from the current context.
void runAboutWindow(int x, int y);
