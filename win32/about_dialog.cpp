#include "win32/about_dialog.h"

#include "core/resource_ids.h"

static void setErrorLines(HWND dialog, const char* const lines[ERROR_LINE_COUNT], int count)
{
    for (int line = 0; line < count; ++line)
        SetDlgItemTextA(dialog, TEXT_ERROR_FIRST + line, lines[line]);
}

void fillErrorLines(HWND dialog, ErrorSource nextError)
{
    const char* lines[ERROR_LINE_COUNT] = {};
    setErrorLines(dialog, lines, readErrorLines(lines, nextError));
}

static void fillDialog(HWND dialog)
{
    // A null string goes to the control as it is, which leaves its text empty.
    const AboutReport report = readAboutReport(glGetError);
    SetDlgItemTextA(dialog, TEXT_GL_VENDOR, report.glVendor);
    SetDlgItemTextA(dialog, TEXT_GL_RENDERER, report.glRenderer);
    SetDlgItemTextA(dialog, TEXT_GL_VERSION, report.glVersion);
    SetDlgItemTextA(dialog, TEXT_GL_EXTENSIONS, report.glExtensions);
    SetDlgItemTextA(dialog, TEXT_GLU_VERSION, report.gluVersion);
    SetDlgItemTextA(dialog, TEXT_GLU_EXTENSIONS, report.gluExtensions);
    setErrorLines(dialog, report.errorLines, report.errorLineCount);
}

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        fillDialog(dialog);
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
