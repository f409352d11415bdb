// Identifiers shared by the code and the resource script (plain #defines so
// the resource compiler's preprocessor reads them too).
#ifndef VANDREL_RESOURCE_IDS_H
#define VANDREL_RESOURCE_IDS_H

#define MENU_MAIN 101
#define DIALOG_ABOUT 102

#define CMD_EXIT 40001
#define CMD_ABOUT 40002

#define TEXT_GL_VENDOR 1000
#define TEXT_GL_RENDERER 1001
#define TEXT_GL_VERSION 1002
#define TEXT_GL_EXTENSIONS 1003
#define TEXT_GLU_VERSION 1005
#define TEXT_GLU_EXTENSIONS 1006
#define TEXT_ERROR_FIRST 1007
#define ERROR_LINE_COUNT 6

#endif
