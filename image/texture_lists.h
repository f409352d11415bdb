// The scene's four textures, one display list each.
#pragma once

// The pictures' file names, in the order they are read.
extern const char* const textureFileNames[4];

// Reads "sky.bmp", "water.bmp", "grass.bmp" and "rock.bmp" from the current
// directory, in that order, and compiles one list per picture into the
// skyList, waterList, grassList and rockList fields of appState. Stops at the
// first file that cannot be read or converted; its field and the later ones
// stay as they were (0). Needs a current rendering context.
void compileTextureLists();
