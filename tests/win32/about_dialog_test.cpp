// The About dialog opened through the main window's command, read while it is
// open by a timer that its own modal loop dispatches.
#include "core/app_state.h"
#include "core/opengl.h"
#include "core/resource_ids.h"
#include "tests/win32/test_window.h"
#include "win32/about_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DialogSnapshot {
    bool seen = false;
    bool openAfterEscape = false;  // still there a tick after Esc
    std::string caption;
    std::string texts[13];  // controls 1000 to 1012
    bool present[13] = {};  // whether the dialog has that control
};

// How the timer below ends the dialog once it has read it.
enum class Ending { okButton, closeRequest };
Ending ending = Ending::okButton;

DialogSnapshot snapshot;

std::string controlText(HWND dialog, int id)
{
    char buffer[4096] = "";
    GetDlgItemTextA(dialog, id, buffer, sizeof(buffer));
    return buffer;
}

// First tick: read the dialog and press Esc. EndDialog only marks a dialog
// to end; its modal loop destroys it afterwards. So the next tick looks
// again: only then would an Esc that ended it show. Then OK or a close
// request ends it.
void CALLBACK readAndClose(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dialog = FindWindowA("#32770", "About OpenGL");
    if (!dialog)
        return;
    if (!snapshot.seen) {
        snapshot.seen = true;
        char caption[64] = "";
        GetWindowTextA(dialog, caption, sizeof(caption));
        snapshot.caption = caption;
        for (int id = 1000; id <= 1012; ++id) {
            snapshot.texts[id - 1000] = controlText(dialog, id);
            snapshot.present[id - 1000] = GetDlgItem(dialog, id) != nullptr;
        }
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    snapshot.openAfterEscape = true;
    if (ending == Ending::okButton)
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    else
        PostMessageA(dialog, WM_CLOSE, 0, 0);
}

DialogSnapshot openAboutThroughTheMenuCommand(HWND window)
{
    snapshot = DialogSnapshot{};
    ending = Ending::okButton;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, readAndClose);
    SendMessageA(window, WM_COMMAND, CMD_ABOUT, 0);  // returns when the dialog has ended
    KillTimer(nullptr, timer);
    return snapshot;
}

std::string errorText(GLenum code)
{
    return reinterpret_cast<const char*>(gluErrorString(code));
}

std::string errorLine(const DialogSnapshot& dialog, int line)
{
    return dialog.texts[TEXT_ERROR_FIRST - 1000 + line];
}

class AboutDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = openTestWindow();
        ASSERT_NE(window, nullptr);
        // The dialog's timer comes only once no paint is pending: a window
        // that never stops asking for one would hold the modal loop for good.
        ASSERT_TRUE(pumpMessages());
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override { closeTestWindow(window); }
    HWND window = nullptr;
};

TEST_F(AboutDialog, ShowsTheImplementationStringsOfTheCurrentContext)
{
    DialogSnapshot dialog = openAboutThroughTheMenuCommand(window);
    ASSERT_TRUE(dialog.seen);
    EXPECT_EQ(dialog.caption, "About OpenGL");
    EXPECT_EQ(dialog.texts[0], reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    EXPECT_EQ(dialog.texts[1], reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EXPECT_EQ(dialog.texts[2], reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    EXPECT_FALSE(dialog.texts[0].empty());
    EXPECT_EQ(dialog.texts[TEXT_GLU_VERSION - 1000], reinterpret_cast<const char*>(gluGetString(GLU_VERSION)));
    for (int id = 1000; id <= 1012; ++id)
        EXPECT_EQ(dialog.present[id - 1000], id != 1004) << "control " << id;
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(AboutDialog, EscapeLeavesItOpenWhileOkAndACloseRequestEndItWithResultOne)
{
    for (Ending way : {Ending::okButton, Ending::closeRequest}) {
        snapshot = DialogSnapshot{};
        ending = way;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, readAndClose);
        INT_PTR result = DialogBoxParamA(appState.appInstance, MAKEINTRESOURCEA(DIALOG_ABOUT), window,
                                         aboutDialogProc, 0);
        KillTimer(nullptr, timer);  // still running when Esc ended it early
        const char* name = way == Ending::okButton ? "OK" : "close request";
        ASSERT_TRUE(snapshot.seen) << name;
        EXPECT_TRUE(snapshot.openAfterEscape) << name;
        EXPECT_EQ(result, 1) << name;
        EXPECT_EQ(FindWindowA("#32770", "About OpenGL"), nullptr) << name;
    }
}

TEST_F(AboutDialog, NoPendingErrorShowsTheNoErrorTextOnTheFirstLineOnly)
{
    DialogSnapshot dialog = openAboutThroughTheMenuCommand(window);
    ASSERT_TRUE(dialog.seen);
    EXPECT_EQ(errorLine(dialog, 0), errorText(GL_NO_ERROR));
    for (int line = 1; line < 6; ++line)
        EXPECT_EQ(errorLine(dialog, line), "") << line;
}

TEST_F(AboutDialog, APendingErrorIsShownOnceThenCleared)
{
    glEnable(0x1234);  // not a capability: records GL_INVALID_ENUM
    DialogSnapshot first = openAboutThroughTheMenuCommand(window);
    ASSERT_TRUE(first.seen);
    EXPECT_EQ(errorLine(first, 0), errorText(GL_INVALID_ENUM));
    EXPECT_EQ(errorLine(first, 1), errorText(GL_NO_ERROR));
    EXPECT_EQ(errorLine(first, 2), "");
    DialogSnapshot second = openAboutThroughTheMenuCommand(window);
    EXPECT_EQ(errorLine(second, 0), errorText(GL_NO_ERROR));
    EXPECT_EQ(errorLine(second, 1), "");
}

// Several pending errors: the real dialog template filled as the program
// fills it, from a scripted error source, since Mesa keeps one error flag at
// a time.
std::vector<GLenum> pendingErrors;

GLenum APIENTRY nextScriptedError()
{
    if (pendingErrors.empty())
        return GL_NO_ERROR;
    GLenum code = pendingErrors.front();
    pendingErrors.erase(pendingErrors.begin());
    return code;
}

INT_PTR CALLBACK scriptedErrorsDialog(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    fillAboutDialog(dialog, nextScriptedError);
    for (int id = 1000; id <= 1012; ++id)
        snapshot.texts[id - 1000] = controlText(dialog, id);
    EndDialog(dialog, 1);
    return TRUE;
}

TEST_F(AboutDialog, ErrorLinesFillBothColumnsAndLeaveTheRestPending)
{
    const GLenum cycle[] = {GL_INVALID_ENUM, GL_INVALID_VALUE, GL_INVALID_OPERATION, GL_STACK_OVERFLOW,
                            GL_STACK_UNDERFLOW, GL_OUT_OF_MEMORY, GL_INVALID_ENUM};
    for (int count : {0, 2, 5, 6, 7}) {
        pendingErrors.assign(cycle, cycle + count);
        snapshot = DialogSnapshot{};
        DialogBoxParamA(appState.appInstance, MAKEINTRESOURCEA(DIALOG_ABOUT), window, scriptedErrorsDialog, 0);
        int shown = count < 6 ? count : 6;
        for (int line = 0; line < shown; ++line)
            EXPECT_EQ(errorLine(snapshot, line), errorText(cycle[line])) << count << " errors, line " << line;
        if (count < 6) {
            EXPECT_EQ(errorLine(snapshot, count), errorText(GL_NO_ERROR)) << count << " errors";
        }
        for (int line = count + 1; line < 6; ++line)
            EXPECT_EQ(errorLine(snapshot, line), "") << count << " errors, line " << line;
        EXPECT_EQ(pendingErrors.size(), static_cast<size_t>(count > 6 ? count - 6 : 0)) << count;
    }
}

}  // namespace
