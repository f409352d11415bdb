// Loading one BMP file straight into the current 1D or 2D texture, without a
// display list.
#pragma once

// An image one row high or one pixel wide becomes a 1D texture, any other a
// 2D texture; both filters are GL_NEAREST. 0 on success, -1 when the file
// cannot be read or converted, in which case no OpenGL call is made. Needs a
// current rendering context.
int loadBmpTexture(const char* fileName);

// The same through the GLU mipmap builders, with GL_NEAREST_MIPMAP_NEAREST
// as the minifying filter.
int loadBmpTextureMipmapped(const char* fileName);
