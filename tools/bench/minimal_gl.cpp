// minimal_gl: the least a Win32 OpenGL program does before its first frame,
// the peer of Vandrel's start-up in scripts/bench.sh. One window of the same
// class style, size and pixel format; a context made current; one cleared
// frame swapped. It then waits for a close request, like the viewer.
#include <windows.h>

#include <GL/gl.h>

namespace {

const char* const title = "Vandrel minimal GL";
HDC deviceContext;
HGLRC renderContext;

void onCreate(HWND window)
{
    const PIXELFORMATDESCRIPTOR format = {
        sizeof(PIXELFORMATDESCRIPTOR), 1, PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL,
        PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, PFD_MAIN_PLANE, 0, 0, 0, 0};
    deviceContext = GetDC(window);
    SetPixelFormat(deviceContext, ChoosePixelFormat(deviceContext, &format), &format);
    renderContext = wglCreateContext(deviceContext);
    wglMakeCurrent(deviceContext, renderContext);
}

void onPaint(HWND window)
{
    // Not black, so that a watcher sees the frame arrive.
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SwapBuffers(deviceContext);
    ValidateRect(window, nullptr);
}

void onDestroy()
{
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(renderContext);
    PostQuitMessage(0);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        onCreate(window);
        return 0;
    case WM_PAINT:
        onPaint(window);
        return 0;
    case WM_DESTROY:
        onDestroy();
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = title;
    if (RegisterClassA(&windowClass) == 0)
        return 0;
    HWND window = CreateWindowExA(0, title, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 50, 50,
                                  400, 400, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 0;
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
