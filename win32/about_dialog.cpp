#include "win32/about_dialog.h"

#include "core/resource_ids.h"

void fillAboutDialog(HWND dialog, ErrorSource nextError)
{
    // A null string goes to the control as it is, which leaves its text empty.
    const AboutReport report = readAboutReport(nextError);
    SetDlgItemTextA(dialog, TEXT_GL_VENDOR, report.glVendor);
    SetDlgItemTextA(dialog, TEXT_GL_RENDERER, report.glRenderer);
    SetDlgItemTextA(dialog, TEXT_GL_VERSION, report.glVersion);
    SetDlgItemTextA(dialog, TEXT_GL_EXTENSIONS, report.glExtensions);
    SetDlgItemTextA(dialog, TEXT_GLU_VERSION, report.gluVersion);
    SetDlgItemTextA(dialog, TEXT_GLU_EXTENSIONS, report.gluExtensions);
    // Lines not written keep the template's empty text.
    for (int line = 0; line < report.errorLineCount; ++line)
        SetDlgItemTextA(dialog, TEXT_ERROR_FIRST + line, report.errorLines[line]);
}

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        fillAboutDialog(dialog, glGetError);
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
