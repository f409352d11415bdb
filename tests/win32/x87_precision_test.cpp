// The x87 unit's precision where the scene computes: 53 bits once the
// window's rendering context is current, whatever the thread had before, as a
// driver may leave it otherwise. The context is made outside a window
// procedure here: 64-bit Wine gives a thread back its control word when a
// window procedure returns, as the x64 calling convention keeps it.
#include "core/app_state.h"
#include "core/x87_precision.h"
#include "win32/render_context.h"

#include <gtest/gtest.h>

namespace {

unsigned short controlWord()
{
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
}

void setControlWord(unsigned short control) { __asm__ volatile("fldcw %0" : : "m"(control)); }

const unsigned short precisionBits = 0x300, doublePrecision = 0x200, extendedPrecision = 0x300;

TEST(X87Precision, SetToDoubleKeepingTheOtherBits)
{
    const unsigned short before = controlWord();
    setControlWord(static_cast<unsigned short>((before & ~precisionBits) | extendedPrecision));
    setX87DoublePrecision();
    const unsigned short after = controlWord();
    setControlWord(before);
    EXPECT_EQ(after & precisionBits, doublePrecision) << std::hex << after;
    EXPECT_EQ(after & ~precisionBits, before & ~precisionBits) << std::hex << after;
}

TEST(X87Precision, DoubleOnceTheWindowsContextIsCurrent)
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "X87Precision";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND window = CreateWindowExA(0, "X87Precision", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    appState = AppState {};
    const unsigned short before = controlWord();
    // 64-bit precision, as fninit leaves the unit.
    setControlWord(static_cast<unsigned short>((before & ~precisionBits) | extendedPrecision));
    createRenderContext(window);
    const unsigned short current = controlWord();
    setControlWord(before);
    const bool made = wglGetCurrentContext() != nullptr;
    releaseRenderContext();
    DestroyWindow(window);
    UnregisterClassA("X87Precision", windowClass.hInstance);
    appState = AppState {};
    EXPECT_TRUE(made);
    EXPECT_EQ(current & precisionBits, doublePrecision) << std::hex << current;
}

}  // namespace
