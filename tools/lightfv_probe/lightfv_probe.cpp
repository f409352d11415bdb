// Makes rendering contexts one after another on the opengl32.dll it is run
// with and sets a light's position in each, as the viewer's render state
// does first thing. A 32-bit Mesa built with SSE2 code reads the modelview
// matrix, which it takes from calloc, with aligned SSE loads; 32-bit
// Windows's heap aligns blocks to 8 bytes only, so about half of the
// contexts fault there. Prints one line per context, and where a fault came,
// its code, module and offset; exit code 0 when every context took the
// light's position, 2 on a fault, 1 when no context could be made.
//   lightfv_probe [CONTEXTS]   (default 8; softpipe makes no tenth one
//                              beside nine kept, in a 32-bit process)
#include <windows.h>
#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int contextNumber;

// The fault is in the driver, deep in glLightfv: there is nothing to resume
// to, so the handler says where it was and ends the process.
LONG CALLBACK onFault(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
        return EXCEPTION_CONTINUE_SEARCH;
    HMODULE module = nullptr;
    char name[MAX_PATH] = "?";
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(record->ExceptionAddress), &module);
    if (module)
        GetModuleFileNameA(module, name, sizeof name);
    const char* base = std::strrchr(name, '\\');
    std::printf("context %d: fault %08lx in glLightfv(GL_POSITION) at %s+0x%lx\n", contextNumber,
                record->ExceptionCode, base ? base + 1 : name,
                static_cast<unsigned long>(static_cast<const char*>(record->ExceptionAddress) -
                                           reinterpret_cast<const char*>(module)));
    std::fflush(stdout);
    ExitProcess(2);
    return EXCEPTION_CONTINUE_SEARCH;
}

HDC windowDeviceContext()
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "lightfv_probe";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("lightfv_probe", "lightfv_probe", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    if (!window)
        return nullptr;
    HDC deviceContext = GetDC(window);
    // The viewer's request: double-buffered RGBA, 24 colour bits, 32 depth bits.
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 32;
    SetPixelFormat(deviceContext, ChoosePixelFormat(deviceContext, &format), &format);
    return deviceContext;
}

}  // namespace

int main(int argc, char** argv)
{
    const int contexts = argc > 1 ? std::atoi(argv[1]) : 8;
    // What the heap gives blocks of a matrix's size and more, as Mesa's
    // calloc does: the C standard asks only for the alignment of double.
    unsigned misaligned = 0;
    for (int i = 0; i < 64; ++i)
        if (reinterpret_cast<uintptr_t>(std::calloc(1, static_cast<size_t>(136 + 8 * i))) % 16 != 0)
            ++misaligned;
    std::printf("heap: %u of 64 blocks of 136 to 640 bytes not on a 16-byte boundary\n", misaligned);
    AddVectoredExceptionHandler(1, onFault);
    HDC deviceContext = windowDeviceContext();
    const GLfloat position[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    for (contextNumber = 1; contextNumber <= contexts; ++contextNumber) {
        // A block of a different size before each context moves where its
        // matrices land on the heap.
        void* const shift = std::malloc(static_cast<size_t>(8 * contextNumber));
        (void)shift;
        HGLRC renderContext = deviceContext ? wglCreateContext(deviceContext) : nullptr;
        if (!renderContext || !wglMakeCurrent(deviceContext, renderContext)) {
            std::printf("context %d: none made\n", contextNumber);
            return 1;
        }
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        std::printf("context %d: ok, error %u\n", contextNumber, glGetError());
        // Kept: a context made after one deleted would take its blocks again,
        // at the same alignment.
    }
    wglMakeCurrent(nullptr, nullptr);
    std::fflush(stdout);
    return 0;
}
