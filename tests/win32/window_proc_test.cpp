// The main window procedure with real messages sent to a real window.
#include "core/app_state.h"
#include "core/opengl.h"
#include "core/resource_ids.h"
#include "tests/core/view_key_cases.h"
#include "tests/win32/test_window.h"
#include "win32/palette.h"
#include "win32/window_proc.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The WM_KEYDOWN code of a table row's key; any other key is 'A'.
WPARAM virtualKeyOf(ViewKey key)
{
    switch (key) {
    case ViewKey::Up:
        return VK_UP;
    case ViewKey::Down:
        return VK_DOWN;
    case ViewKey::Left:
        return VK_LEFT;
    case ViewKey::Right:
        return VK_RIGHT;
    default:
        return 'A';
    }
}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = openTestWindow();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { closeTestWindow(window); }

    void press(WPARAM key, LPARAM flags = 1) { SendMessageA(window, WM_KEYDOWN, key, flags); }

    bool repaintPending()
    {
        RECT update;
        return GetUpdateRect(window, &update, FALSE) != 0;
    }

    HWND window = nullptr;
};

TEST_F(MainWindow, CreationLeavesAContextCurrentAndNoPaletteOnATrueColourDisplay)
{
    EXPECT_NE(appState.deviceContext, nullptr);
    EXPECT_NE(appState.renderContext, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), appState.renderContext);
    EXPECT_EQ(appState.logicalPalette, nullptr);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    PIXELFORMATDESCRIPTOR format = {};
    DescribePixelFormat(appState.deviceContext, GetPixelFormat(appState.deviceContext), sizeof(format), &format);
    EXPECT_TRUE(format.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_TRUE(format.dwFlags & PFD_SUPPORT_OPENGL);
    EXPECT_EQ(format.iPixelType, PFD_TYPE_RGBA);
}

TEST_F(MainWindow, OuterRectangleAndClassStyles)
{
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 400);
    EXPECT_EQ(outer.bottom - outer.top, 400);
    EXPECT_EQ(GetClassLongA(window, GCL_STYLE), static_cast<DWORD>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HBRBACKGROUND), 0);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & 0x06CF0000u, 0x06CF0000u);
    EXPECT_NE(GetMenu(window), nullptr);
}

TEST_F(MainWindow, KeyDownTurnsTheViewAsTheKeyTableSays)
{
    for (const ViewKeyCase& c : viewKeyCases) {
        appState.angleX = 0.f;
        appState.angleY = 0.f;
        for (const KeyPresses& p : c.presses)
            for (int i = 0; i < p.times; ++i)
                press(virtualKeyOf(p.key));
        EXPECT_EQ(appState.angleX, c.angleX) << describe(c);
        EXPECT_EQ(appState.angleY, c.angleY) << describe(c);
    }
}

TEST_F(MainWindow, ARepeatedKeyMessageStepsOnce)
{
    press(VK_RIGHT, 0x001F0001 | (30 & 0xFFFF));  // repeat count 30
    EXPECT_EQ(appState.angleY, 5.f);
}

TEST_F(MainWindow, EveryKeyRequestsOneRepaintButOnlyArrowsTurn)
{
    ASSERT_TRUE(pumpMessages());
    ASSERT_FALSE(repaintPending());
    press('A');
    EXPECT_EQ(appState.angleX, 0.f);
    EXPECT_EQ(appState.angleY, 0.f);
    EXPECT_TRUE(repaintPending());
    ASSERT_TRUE(pumpMessages());
    EXPECT_FALSE(repaintPending()) << "the paint validates the whole client area";
    press(VK_RIGHT);
    EXPECT_TRUE(repaintPending());
}

TEST_F(MainWindow, SizeMessagesSetViewportAndProjection)
{
    struct Case { int width, height; double right, top; } cases[] = {
        {300, 300, 80, 80}, {400, 200, 160, 80}, {200, 400, 80, 160}, {300, 200, 120, 80},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.width, c.height)), 0);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);
        GLdouble projection[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        EXPECT_FLOAT_EQ(static_cast<float>(projection[0]), static_cast<float>(1.0 / c.right)) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(static_cast<float>(projection[5]), static_cast<float>(1.0 / c.top)) << c.width << "x" << c.height;
    }
    // Minimized: 0 x 0 reaches the projection without harm; a restore sets it again.
    SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300));
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(static_cast<float>(projection[0]), static_cast<float>(300.0 / 32000.0));
    EXPECT_FLOAT_EQ(static_cast<float>(projection[5]), static_cast<float>(1.0 / 80.0));
}

TEST_F(MainWindow, UnknownCommandsAreIgnored)
{
    press(VK_RIGHT);
    EXPECT_EQ(SendMessageA(window, WM_COMMAND, 12345, 0), 0);
    EXPECT_EQ(SendMessageA(window, WM_COMMAND, MAKEWPARAM(40003, 1), 0), 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(appState.angleY, 5.f);
}

TEST_F(MainWindow, PaletteMessagesWithoutAPaletteReturnZeroAndRequestNothing)
{
    ASSERT_TRUE(pumpMessages());
    EXPECT_EQ(SendMessageA(window, WM_QUERYNEWPALETTE, 0, 0), 0);
    EXPECT_EQ(SendMessageA(window, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(GetDesktopWindow()), 0), 0);
    EXPECT_EQ(SendMessageA(window, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(window), 0), 0);
    EXPECT_FALSE(repaintPending());
}

// A palette made on this true-colour display, as creation makes one on a
// display that needs it: the two palette events select and realize it, and
// closing deletes it.
TEST_F(MainWindow, PaletteMessagesWithAPaletteRealizeItAndClosingDeletesIt)
{
    PIXELFORMATDESCRIPTOR format = {};
    format.dwFlags = PFD_NEED_PALETTE;
    format.cColorBits = 8;
    format.cRedBits = 3;
    format.cGreenBits = 3;
    format.cGreenShift = 3;
    format.cBlueBits = 2;
    format.cBlueShift = 6;
    LOGPALETTE* block = makePaletteBlock(format);
    ASSERT_NE(block, nullptr);
    HPALETTE palette = CreatePalette(block);
    std::free(block);
    ASSERT_NE(palette, nullptr);
    appState.logicalPalette = palette;
    HDC dc = appState.deviceContext;
    auto* defaultPalette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    ASSERT_TRUE(pumpMessages());
    ASSERT_FALSE(repaintPending());

    SelectPalette(dc, defaultPalette, FALSE);
    EXPECT_GE(SendMessageA(window, WM_QUERYNEWPALETTE, 0, 0), 0);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), palette) << "selected again";
    EXPECT_TRUE(repaintPending()) << "the focus event asks for a repaint";
    ASSERT_TRUE(pumpMessages());

    SelectPalette(dc, defaultPalette, FALSE);
    EXPECT_EQ(SendMessageA(window, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(GetDesktopWindow()), 0), 0);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), palette) << "another window's change: selected again";
    EXPECT_FALSE(repaintPending()) << "the colours are remapped in place";

    SelectPalette(dc, defaultPalette, FALSE);
    EXPECT_EQ(SendMessageA(window, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(window), 0), 0);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), defaultPalette) << "its own change: nothing done";
    EXPECT_FALSE(repaintPending());

    SelectPalette(dc, palette, FALSE);
    DestroyWindow(window);
    EXPECT_EQ(GetObjectType(palette), 0u) << "closing deletes the palette";
}

TEST_F(MainWindow, ExitCommandDestroysTheWindowAndPostsQuitZero)
{
    SendMessageA(window, WM_COMMAND, CMD_EXIT, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(MainWindow, CloseRequestEndsTheSameWay)
{
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
}

}  // namespace
