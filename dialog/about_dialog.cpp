#include "dialog/about_dialog.h"

#include "resources/resource_ids.h"

static const char* text(const GLubyte* string)
{
    return reinterpret_cast<const char*>(string);
}

static void fillImplementationStrings(HWND dialog)
{
    for (int k = 0; k < 4; ++k)
        SetDlgItemTextA(dialog, TEXT_GL_VENDOR + k, text(glGetString(static_cast<GLenum>(GL_VENDOR + k))));
    SetDlgItemTextA(dialog, TEXT_GLU_VERSION, text(gluGetString(GLU_VERSION)));
    SetDlgItemTextA(dialog, TEXT_GLU_EXTENSIONS, text(gluGetString(GLU_EXTENSIONS)));
}

void fillErrorLines(HWND dialog, ErrorSource nextError)
{
    for (int line = 0; line < ERROR_LINE_COUNT; ++line) {
        GLenum code = nextError();
        SetDlgItemTextA(dialog, TEXT_ERROR_FIRST + line, text(gluErrorString(code)));
        if (code == GL_NO_ERROR)
            break;
    }
}

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        fillImplementationStrings(dialog);
        fillErrorLines(dialog, glGetError);
        return TRUE;  // the dialog manager puts the focus on OK
    case WM_COMMAND:
        // Esc (IDCANCEL) deliberately does not close it.
        if (LOWORD(wParam) == IDOK)
            EndDialog(dialog, 1);
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, 1);
        return FALSE;
    default:
        return FALSE;
    }
}
