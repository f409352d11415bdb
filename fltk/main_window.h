#pragma once

class Fl_Window;

// The main window at (50, 50), 400 x 400 with its menu bar above the OpenGL
// area, titled "Vandrel"; not shown yet.
Fl_Window* createMainWindow();
