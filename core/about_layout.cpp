#include "core/about_layout.h"

#include "core/resource_ids.h"

const char* const aboutCaption = "About OpenGL";
const int aboutDialogWidth = 231;
const int aboutDialogHeight = 270;

// A native test holds this table against win32/vandrel.rc.
const AboutControl aboutControls[] = {
    {AboutControlKind::DefaultButton, 1, "OK", 90, 249, 50, 14},
    {AboutControlKind::Text, TEXT_GL_VENDOR, "vendor", 61, 29, 153, 8},
    {AboutControlKind::GroupBox, -1, "glGetString", 7, 11, 217, 102},
    {AboutControlKind::Text, -1, "Vendor:", 23, 29, 26, 8},
    {AboutControlKind::Text, -1, "Renderer:", 17, 44, 32, 8},
    {AboutControlKind::Text, -1, "Version:", 23, 59, 26, 8},
    {AboutControlKind::Text, -1, "Extensions:", 12, 74, 37, 8},
    {AboutControlKind::Text, TEXT_GL_RENDERER, "Renderer", 61, 44, 152, 8},
    {AboutControlKind::Text, TEXT_GL_VERSION, "Version", 61, 59, 150, 8},
    {AboutControlKind::Text, TEXT_GL_EXTENSIONS, "Extensions", 61, 74, 156, 36},
    {AboutControlKind::GroupBox, -1, "gluGetString", 7, 117, 217, 55},
    {AboutControlKind::Text, -1, "Version:", 15, 137, 35, 8},
    {AboutControlKind::Text, -1, "Extensions:", 15, 153, 37, 8},
    {AboutControlKind::Text, TEXT_GLU_VERSION, "Version", 61, 137, 153, 8},
    {AboutControlKind::Text, TEXT_GLU_EXTENSIONS, "Extensions", 61, 153, 153, 12},
    {AboutControlKind::GroupBox, -1, "Errors", 7, 177, 217, 64},
    {AboutControlKind::Text, TEXT_ERROR_FIRST, "", 18, 195, 89, 8},
    {AboutControlKind::Text, TEXT_ERROR_FIRST + 1, "", 18, 208, 89, 8},
    {AboutControlKind::Text, TEXT_ERROR_FIRST + 2, "", 18, 221, 89, 8},
    {AboutControlKind::Text, TEXT_ERROR_FIRST + 3, "", 115, 195, 103, 8},
    {AboutControlKind::Text, TEXT_ERROR_FIRST + 4, "", 115, 208, 103, 8},
    {AboutControlKind::Text, TEXT_ERROR_FIRST + 5, "", 115, 221, 103, 8},
};
const int aboutControlCount = sizeof(aboutControls) / sizeof(aboutControls[0]);
