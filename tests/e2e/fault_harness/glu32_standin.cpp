// A test-only stand-in for GLU32.DLL that makes one chosen import of the
// program fail, or answer as a palette display would, and records the calls
// it sees. Nothing of it ships.
//
// Wine loads it from the program's folder in place of its own GLU when told
// to (WINEDLLOVERRIDES=glu32=n). When the loader attaches it, the program's
// import table is already filled and none of the program's code has run, so
// it repoints entries of that table, of every DLL, to its own functions,
// which call the real ones. The program's GLU entries go to the real GLU,
// loaded from the system folder: the GLU functions exported here only let
// the loader resolve the program's imports and are never reached.
//
// VANDREL_FAULTS, words separated by spaces:
//   NAME            every call of that import fails
//   NAME@N          its N-th call fails (fread: it reads one byte short)
//                   A failed call does not reach the real function: it
//                   gives the platform's failure value (SelectPalette null,
//                   RealizePalette GDI_ERROR, glGenLists 0, ...) and does
//                   nothing. A few calls are only recorded (recordedOnly),
//                   and a fault on one is refused as an unknown name is.
//   palette=B:R,RS,G,GS,L,LS
//                   DescribePixelFormat answers as a palette format does:
//                   PFD_NEED_PALETTE, B colour bits, red R bits at shift RS,
//                   green G at GS, blue L at LS
//   realized=N      RealizePalette answers N entries mapped, on every call
// The calls go to faults.log beside this DLL, one line each,
//   NAME(ARGUMENTS) = RESULT, "[failed]" or "[answered]" when injected,
// CreatePalette's entries one line each ("entry I RED GREEN BLUE FLAGS"),
// and last "end blocks-held N files-open M": what the program obtained from
// malloc, calloc and fopen and had not given back when the process ended.
//
// VANDREL_FRAMES=1: SwapBuffers and ValidateRect are recorded too, one line
//                   a frame and a paint (left out otherwise, so that the
//                   frames that follow a repaint request do not mix into the
//                   lines a case expects).
// VANDREL_X87=single: the precision part (x87_hooks.cpp), apart from the above.
// VANDREL_SSE and VANDREL_WATCH: the SSE part (sse_hooks.cpp), likewise.
#include "sse_hooks.h"
#include "x87_hooks.h"

#include <windows.h>

#include <GL/gl.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void writeLogLine(HANDLE file, const char* format, va_list arguments)
{
    char line[512];
    int length = std::vsnprintf(line, sizeof line - 1, format, arguments);
    if (length < 0)
        return;
    if (length > static_cast<int>(sizeof line) - 2)
        length = static_cast<int>(sizeof line) - 2;
    line[length++] = '\n';
    DWORD written = 0;
    // One write a line, straight to the file: a test reads it while the
    // program runs, and after a crash.
    WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
}

namespace {

HANDLE logFile = INVALID_HANDLE_VALUE;

void record(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    writeLogLine(logFile, format, arguments);
    va_end(arguments);
}

unsigned long long handle(const void* value) { return reinterpret_cast<uintptr_t>(value); }

enum HookId {
    hookRegisterClassA,
    hookCreateWindowExA,
    hookGetDC,
    hookInvalidateRect,
    hookValidateRect,
    hookSwapBuffers,
    hookDialogBoxParamA,
    hookPostQuitMessage,
    hookChoosePixelFormat,
    hookSetPixelFormat,
    hookGetPixelFormat,
    hookDescribePixelFormat,
    hookCreatePalette,
    hookSelectPalette,
    hookRealizePalette,
    hookUpdateColors,
    hookDeleteObject,
    hookWglCreateContext,
    hookWglMakeCurrent,
    hookWglDeleteContext,
    hookGlGetString,
    hookGlGenLists,
    hookGluGetString,
    hookGluErrorString,
    hookMalloc,
    hookCalloc,
    hookFree,
    hookFopen,
    hookFread,
    hookFclose,
    hookCount
};

struct Hook {
    const char* name;
    void* wrapper;
    void* original;  // the real function, from the filled import table
    unsigned calls;
    unsigned failAt;  // 0: no call fails
    bool failEvery;
};

Hook hooks[hookCount];

// Counts the call; true when this one is to fail.
bool injected(HookId id)
{
    Hook& hook = hooks[id];
    ++hook.calls;
    return hook.failEvery || hook.calls == hook.failAt;
}

template <typename Function> Function real(HookId id) { return reinterpret_cast<Function>(hooks[id].original); }

const char* failedMark(bool failed) { return failed ? " [failed]" : ""; }

// Whether the frames are recorded (VANDREL_FRAMES).
bool recordFrames = false;

// The palette format DescribePixelFormat answers with (colourBits 0: none).
struct PaletteAnswer {
    int colourBits, red, redShift, green, greenShift, blue, blueShift;
} paletteAnswer;

// RealizePalette's answer, the count of entries mapped (-1: the real one).
int realizedAnswer = -1;

// What the program holds: blocks from malloc and calloc, open files.
const void* heldBlocks[256];
const void* openFiles[64];

void hold(const void** table, int size, const void* item)
{
    if (!item)
        return;
    for (int i = 0; i < size; ++i)
        if (!table[i]) {
            table[i] = item;
            return;
        }
    record("harness: too many held items");
}

void release(const void** table, int size, const void* item)
{
    for (int i = 0; item && i < size; ++i)
        if (table[i] == item) {
            table[i] = nullptr;
            return;
        }
}

int countHeld(const void* const* table, int size)
{
    int count = 0;
    for (int i = 0; i < size; ++i)
        count += table[i] ? 1 : 0;
    return count;
}

const char* textOrNull(const GLubyte* text) { return text ? reinterpret_cast<const char*>(text) : "null"; }

ATOM WINAPI hookedRegisterClassA(const WNDCLASSA* windowClass)
{
    const bool failed = injected(hookRegisterClassA);
    ATOM atom = failed ? 0 : real<decltype(&RegisterClassA)>(hookRegisterClassA)(windowClass);
    record("RegisterClassA(%s) = %u%s", windowClass->lpszClassName, atom, failedMark(failed));
    return atom;
}

HWND WINAPI hookedCreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    const bool failed = injected(hookCreateWindowExA);
    // The creation handling runs inside the real call: a line before it.
    record("CreateWindowExA(%s) begins", windowName);
    HWND window = failed
        ? nullptr
        : real<decltype(&CreateWindowExA)>(hookCreateWindowExA)(exStyle, className, windowName, style, x, y, width,
                                                                height, parent, menu, instance, param);
    record("CreateWindowExA(%s) = %#llx%s", windowName, handle(window), failedMark(failed));
    return window;
}

HDC WINAPI hookedGetDC(HWND window)
{
    const bool failed = injected(hookGetDC);
    HDC deviceContext = failed ? nullptr : real<decltype(&GetDC)>(hookGetDC)(window);
    record("GetDC(%#llx) = %#llx%s", handle(window), handle(deviceContext), failedMark(failed));
    return deviceContext;
}

BOOL WINAPI hookedInvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    BOOL result = real<decltype(&InvalidateRect)>(hookInvalidateRect)(window, rect, erase);
    record("InvalidateRect(%#llx, %s, %d) = %d", handle(window), rect ? "rect" : "null", erase, result);
    return result;
}

BOOL WINAPI hookedValidateRect(HWND window, const RECT* rect)
{
    BOOL result = real<decltype(&ValidateRect)>(hookValidateRect)(window, rect);
    if (recordFrames)
        record("ValidateRect(%#llx, %s) = %d", handle(window), rect ? "rect" : "null", result);
    return result;
}

BOOL WINAPI hookedSwapBuffers(HDC deviceContext)
{
    BOOL result = real<decltype(&SwapBuffers)>(hookSwapBuffers)(deviceContext);
    if (recordFrames)
        record("SwapBuffers(%#llx) = %d", handle(deviceContext), result);
    return result;
}

INT_PTR WINAPI hookedDialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param)
{
    const bool failed = injected(hookDialogBoxParamA);
    const unsigned long long id = IS_INTRESOURCE(name) ? handle(name) : 0;
    INT_PTR result =
        failed ? -1 : real<decltype(&DialogBoxParamA)>(hookDialogBoxParamA)(instance, name, owner, procedure, param);
    record("DialogBoxParamA(%llu, %#llx) = %lld%s", id, handle(owner), static_cast<long long>(result),
           failedMark(failed));
    return result;
}

void WINAPI hookedPostQuitMessage(int code)
{
    record("PostQuitMessage(%d)", code);
    real<decltype(&PostQuitMessage)>(hookPostQuitMessage)(code);
}

int WINAPI hookedChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* format)
{
    const bool failed = injected(hookChoosePixelFormat);
    int index = failed ? 0 : real<decltype(&ChoosePixelFormat)>(hookChoosePixelFormat)(deviceContext, format);
    record("ChoosePixelFormat(%#llx) = %d%s", handle(deviceContext), index, failedMark(failed));
    return index;
}

BOOL WINAPI hookedSetPixelFormat(HDC deviceContext, int index, const PIXELFORMATDESCRIPTOR* format)
{
    const bool failed = injected(hookSetPixelFormat);
    BOOL result = failed ? FALSE : real<decltype(&SetPixelFormat)>(hookSetPixelFormat)(deviceContext, index, format);
    record("SetPixelFormat(%#llx, %d) = %d%s", handle(deviceContext), index, result, failedMark(failed));
    return result;
}

int WINAPI hookedGetPixelFormat(HDC deviceContext)
{
    int index = real<decltype(&GetPixelFormat)>(hookGetPixelFormat)(deviceContext);
    record("GetPixelFormat(%#llx) = %d", handle(deviceContext), index);
    return index;
}

int WINAPI hookedDescribePixelFormat(HDC deviceContext, int index, UINT size, PIXELFORMATDESCRIPTOR* format)
{
    // A failed call leaves the description as it was.
    const bool failed = injected(hookDescribePixelFormat);
    int result =
        failed ? 0 : real<decltype(&DescribePixelFormat)>(hookDescribePixelFormat)(deviceContext, index, size, format);
    const bool answered = result != 0 && format && paletteAnswer.colourBits != 0;
    if (answered) {
        format->dwFlags |= PFD_NEED_PALETTE;
        format->cColorBits = static_cast<BYTE>(paletteAnswer.colourBits);
        format->cRedBits = static_cast<BYTE>(paletteAnswer.red);
        format->cRedShift = static_cast<BYTE>(paletteAnswer.redShift);
        format->cGreenBits = static_cast<BYTE>(paletteAnswer.green);
        format->cGreenShift = static_cast<BYTE>(paletteAnswer.greenShift);
        format->cBlueBits = static_cast<BYTE>(paletteAnswer.blue);
        format->cBlueShift = static_cast<BYTE>(paletteAnswer.blueShift);
    }
    if (result != 0 && format)
        record("DescribePixelFormat(%#llx, %d, %u) = %d flags=%#lx bits=%u red=%u@%u green=%u@%u blue=%u@%u%s",
               handle(deviceContext), index, size, result, format->dwFlags, format->cColorBits, format->cRedBits,
               format->cRedShift, format->cGreenBits, format->cGreenShift, format->cBlueBits, format->cBlueShift,
               answered ? " [answered]" : "");
    else
        record("DescribePixelFormat(%#llx, %d, %u) = %d%s", handle(deviceContext), index, size, result,
               failedMark(failed));
    return result;
}

HPALETTE WINAPI hookedCreatePalette(const LOGPALETTE* block)
{
    const bool failed = injected(hookCreatePalette);
    HPALETTE palette = failed ? nullptr : real<decltype(&CreatePalette)>(hookCreatePalette)(block);
    record("CreatePalette(%#llx) = %#llx%s version=%#x count=%u", handle(block), handle(palette), failedMark(failed),
           block->palVersion, block->palNumEntries);
    for (unsigned i = 0; i < block->palNumEntries; ++i) {
        const PALETTEENTRY& entry = block->palPalEntry[i];
        record("entry %u %u %u %u %u", i, entry.peRed, entry.peGreen, entry.peBlue, entry.peFlags);
    }
    return palette;
}

HPALETTE WINAPI hookedSelectPalette(HDC deviceContext, HPALETTE palette, BOOL background)
{
    const bool failed = injected(hookSelectPalette);
    HPALETTE previous =
        failed ? nullptr : real<decltype(&SelectPalette)>(hookSelectPalette)(deviceContext, palette, background);
    record("SelectPalette(%#llx, %#llx, %d) = %#llx%s", handle(deviceContext), handle(palette), background,
           handle(previous), failedMark(failed));
    return previous;
}

UINT WINAPI hookedRealizePalette(HDC deviceContext)
{
    // A failure outranks the palette display's answer.
    if (injected(hookRealizePalette)) {
        record("RealizePalette(%#llx) = %u [failed]", handle(deviceContext), GDI_ERROR);
        return GDI_ERROR;
    }
    UINT mapped = real<decltype(&RealizePalette)>(hookRealizePalette)(deviceContext);
    if (realizedAnswer < 0) {
        record("RealizePalette(%#llx) = %u", handle(deviceContext), mapped);
        return mapped;
    }
    // As a palette display: the count of entries the realization mapped.
    record("RealizePalette(%#llx) = %d [answered]", handle(deviceContext), realizedAnswer);
    return static_cast<UINT>(realizedAnswer);
}

BOOL WINAPI hookedUpdateColors(HDC deviceContext)
{
    BOOL result = real<decltype(&UpdateColors)>(hookUpdateColors)(deviceContext);
    record("UpdateColors(%#llx) = %d", handle(deviceContext), result);
    return result;
}

BOOL WINAPI hookedDeleteObject(HGDIOBJ object)
{
    const bool failed = injected(hookDeleteObject);
    BOOL result = failed ? FALSE : real<decltype(&DeleteObject)>(hookDeleteObject)(object);
    record("DeleteObject(%#llx) = %d%s", handle(object), result, failedMark(failed));
    return result;
}

HGLRC WINAPI hookedWglCreateContext(HDC deviceContext)
{
    const bool failed = injected(hookWglCreateContext);
    HGLRC context = failed ? nullptr : real<decltype(&wglCreateContext)>(hookWglCreateContext)(deviceContext);
    record("wglCreateContext(%#llx) = %#llx%s", handle(deviceContext), handle(context), failedMark(failed));
    return context;
}

BOOL WINAPI hookedWglMakeCurrent(HDC deviceContext, HGLRC context)
{
    const bool failed = injected(hookWglMakeCurrent);
    BOOL result = failed ? FALSE : real<decltype(&wglMakeCurrent)>(hookWglMakeCurrent)(deviceContext, context);
    record("wglMakeCurrent(%#llx, %#llx) = %d%s", handle(deviceContext), handle(context), result, failedMark(failed));
    return result;
}

BOOL WINAPI hookedWglDeleteContext(HGLRC context)
{
    const bool failed = injected(hookWglDeleteContext);
    BOOL result = failed ? FALSE : real<decltype(&wglDeleteContext)>(hookWglDeleteContext)(context);
    record("wglDeleteContext(%#llx) = %d%s", handle(context), result, failedMark(failed));
    return result;
}

const GLubyte* WINAPI hookedGlGetString(GLenum name)
{
    const bool failed = injected(hookGlGetString);
    const GLubyte* text = failed ? nullptr : real<decltype(&glGetString)>(hookGlGetString)(name);
    record("glGetString(%#x) = %.60s%s", name, textOrNull(text), failedMark(failed));
    return text;
}

GLuint WINAPI hookedGlGenLists(GLsizei range)
{
    const bool failed = injected(hookGlGenLists);
    GLuint list = failed ? 0 : real<decltype(&glGenLists)>(hookGlGenLists)(range);
    record("glGenLists(%d) = %u%s", range, list, failedMark(failed));
    return list;
}

typedef const GLubyte*(WINAPI* GluString)(GLenum);

const GLubyte* WINAPI hookedGluGetString(GLenum name)
{
    const bool failed = injected(hookGluGetString);
    const GLubyte* text = failed ? nullptr : real<GluString>(hookGluGetString)(name);
    record("gluGetString(%u) = %.60s%s", name, textOrNull(text), failedMark(failed));
    return text;
}

const GLubyte* WINAPI hookedGluErrorString(GLenum code)
{
    const bool failed = injected(hookGluErrorString);
    const GLubyte* text = failed ? nullptr : real<GluString>(hookGluErrorString)(code);
    record("gluErrorString(%#x) = %s%s", code, textOrNull(text), failedMark(failed));
    return text;
}

void* __cdecl hookedMalloc(size_t size)
{
    const bool failed = injected(hookMalloc);
    void* block = failed ? nullptr : real<decltype(&malloc)>(hookMalloc)(size);
    hold(heldBlocks, 256, block);
    record("malloc(%llu) = %#llx%s", static_cast<unsigned long long>(size), handle(block), failedMark(failed));
    return block;
}

void* __cdecl hookedCalloc(size_t count, size_t size)
{
    const bool failed = injected(hookCalloc);
    void* block = failed ? nullptr : real<decltype(&calloc)>(hookCalloc)(count, size);
    hold(heldBlocks, 256, block);
    record("calloc(%llu, %llu) = %#llx%s", static_cast<unsigned long long>(count),
           static_cast<unsigned long long>(size), handle(block), failedMark(failed));
    return block;
}

void __cdecl hookedFree(void* block)
{
    release(heldBlocks, 256, block);
    record("free(%#llx)", handle(block));
    real<decltype(&free)>(hookFree)(block);
}

FILE* __cdecl hookedFopen(const char* name, const char* mode)
{
    const bool failed = injected(hookFopen);
    FILE* file = failed ? nullptr : real<decltype(&fopen)>(hookFopen)(name, mode);
    hold(openFiles, 64, file);
    record("fopen(%s, %s) = %#llx%s", name, mode, handle(file), failedMark(failed));
    return file;
}

size_t __cdecl hookedFread(void* buffer, size_t size, size_t count, FILE* file)
{
    const bool failed = injected(hookFread);
    size_t result;
    if (failed && size != 0 && count != 0) {
        // Short: one byte fewer is read from the file, as at its end.
        const size_t bytes = real<decltype(&fread)>(hookFread)(buffer, 1, size * count - 1, file);
        result = bytes / size;
    } else {
        result = real<decltype(&fread)>(hookFread)(buffer, size, count, file);
    }
    record("fread(%#llx, %llu, %llu, %#llx) = %llu%s", handle(buffer), static_cast<unsigned long long>(size),
           static_cast<unsigned long long>(count), handle(file), static_cast<unsigned long long>(result),
           failed ? " [short]" : "");
    return result;
}

int __cdecl hookedFclose(FILE* file)
{
    release(openFiles, 64, file);
    int result = real<decltype(&fclose)>(hookFclose)(file);
    record("fclose(%#llx) = %d", handle(file), result);
    return result;
}

void defineHooks()
{
    const struct {
        HookId id;
        const char* name;
        void* wrapper;
    } table[] = {
        {hookRegisterClassA, "RegisterClassA", reinterpret_cast<void*>(hookedRegisterClassA)},
        {hookCreateWindowExA, "CreateWindowExA", reinterpret_cast<void*>(hookedCreateWindowExA)},
        {hookGetDC, "GetDC", reinterpret_cast<void*>(hookedGetDC)},
        {hookInvalidateRect, "InvalidateRect", reinterpret_cast<void*>(hookedInvalidateRect)},
        {hookValidateRect, "ValidateRect", reinterpret_cast<void*>(hookedValidateRect)},
        {hookSwapBuffers, "SwapBuffers", reinterpret_cast<void*>(hookedSwapBuffers)},
        {hookDialogBoxParamA, "DialogBoxParamA", reinterpret_cast<void*>(hookedDialogBoxParamA)},
        {hookPostQuitMessage, "PostQuitMessage", reinterpret_cast<void*>(hookedPostQuitMessage)},
        {hookChoosePixelFormat, "ChoosePixelFormat", reinterpret_cast<void*>(hookedChoosePixelFormat)},
        {hookSetPixelFormat, "SetPixelFormat", reinterpret_cast<void*>(hookedSetPixelFormat)},
        {hookGetPixelFormat, "GetPixelFormat", reinterpret_cast<void*>(hookedGetPixelFormat)},
        {hookDescribePixelFormat, "DescribePixelFormat", reinterpret_cast<void*>(hookedDescribePixelFormat)},
        {hookCreatePalette, "CreatePalette", reinterpret_cast<void*>(hookedCreatePalette)},
        {hookSelectPalette, "SelectPalette", reinterpret_cast<void*>(hookedSelectPalette)},
        {hookRealizePalette, "RealizePalette", reinterpret_cast<void*>(hookedRealizePalette)},
        {hookUpdateColors, "UpdateColors", reinterpret_cast<void*>(hookedUpdateColors)},
        {hookDeleteObject, "DeleteObject", reinterpret_cast<void*>(hookedDeleteObject)},
        {hookWglCreateContext, "wglCreateContext", reinterpret_cast<void*>(hookedWglCreateContext)},
        {hookWglMakeCurrent, "wglMakeCurrent", reinterpret_cast<void*>(hookedWglMakeCurrent)},
        {hookWglDeleteContext, "wglDeleteContext", reinterpret_cast<void*>(hookedWglDeleteContext)},
        {hookGlGetString, "glGetString", reinterpret_cast<void*>(hookedGlGetString)},
        {hookGlGenLists, "glGenLists", reinterpret_cast<void*>(hookedGlGenLists)},
        {hookGluGetString, "gluGetString", reinterpret_cast<void*>(hookedGluGetString)},
        {hookGluErrorString, "gluErrorString", reinterpret_cast<void*>(hookedGluErrorString)},
        {hookMalloc, "malloc", reinterpret_cast<void*>(hookedMalloc)},
        {hookCalloc, "calloc", reinterpret_cast<void*>(hookedCalloc)},
        {hookFree, "free", reinterpret_cast<void*>(hookedFree)},
        {hookFopen, "fopen", reinterpret_cast<void*>(hookedFopen)},
        {hookFread, "fread", reinterpret_cast<void*>(hookedFread)},
        {hookFclose, "fclose", reinterpret_cast<void*>(hookedFclose)},
    };
    for (const auto& entry : table) {
        hooks[entry.id].name = entry.name;
        hooks[entry.id].wrapper = entry.wrapper;
    }
}

// Hooked to be recorded, never failed: void calls, results the program
// ignores, and GetPixelFormat, whose failure reaches the program only as
// DescribePixelFormat's, which is failed itself.
const char* const recordedOnly[] = {"InvalidateRect", "ValidateRect", "SwapBuffers", "PostQuitMessage",
                                    "GetPixelFormat", "UpdateColors", "free",        "fclose"};

bool isRecordedOnly(const char* name, size_t length)
{
    for (const char* recorded : recordedOnly)
        if (std::strlen(recorded) == length && std::strncmp(recorded, name, length) == 0)
            return true;
    return false;
}

Hook* hookNamed(const char* name, size_t length)
{
    for (Hook& hook : hooks)
        if (hook.name && std::strlen(hook.name) == length && std::strncmp(hook.name, name, length) == 0)
            return &hook;
    return nullptr;
}

// Reads VANDREL_FAULTS; false on a word it does not know.
bool readFaults(const char* faults)
{
    for (const char* word = faults; *word;) {
        while (*word == ' ')
            ++word;
        if (!*word)
            break;
        size_t length = std::strcspn(word, " ");
        if (std::strncmp(word, "palette=", 8) == 0) {
            PaletteAnswer& a = paletteAnswer;
            if (std::sscanf(word + 8, "%d:%d,%d,%d,%d,%d,%d", &a.colourBits, &a.red, &a.redShift, &a.green,
                            &a.greenShift, &a.blue, &a.blueShift) != 7)
                return false;
        } else if (std::strncmp(word, "realized=", 9) == 0) {
            realizedAnswer = std::atoi(word + 9);
        } else {
            const size_t nameLength = std::strcspn(word, "@ ");
            Hook* hook = hookNamed(word, nameLength);
            if (!hook || isRecordedOnly(word, nameLength)) {
                record("harness: %.*s cannot be made to fail", static_cast<int>(nameLength), word);
                return false;
            }
            if (word[nameLength] == '@')
                hook->failAt = static_cast<unsigned>(std::atoi(word + nameLength + 1));
            else
                hook->failEvery = true;
        }
        word += length;
    }
    return true;
}

void writeEntry(void** slot, void* function)
{
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = function;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

// Repoints the program's GLU entries to the real GLU and the hooked entries
// to their wrappers; false when an entry has no real function to go to.
bool repointImports(HMODULE realGlu)
{
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    int repointed = 0;
    for (auto* dll = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); dll->Name;
         ++dll) {
        const char* dllName = reinterpret_cast<const char*>(base + dll->Name);
        const bool isGlu = lstrcmpiA(dllName, "glu32.dll") == 0;
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const char* name = reinterpret_cast<const char*>(
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
            void** slot = reinterpret_cast<void**>(&slots->u1.Function);
            void* original = *slot;
            if (isGlu) {
                original = reinterpret_cast<void*>(GetProcAddress(realGlu, name));
                if (!original) {
                    record("harness: the real GLU has no %s", name);
                    return false;
                }
            }
            Hook* hook = hookNamed(name, std::strlen(name));
            // A call that the precision part watches too (SwapBuffers) goes
            // from the record here on through it.
            if (hook) {
                void* x87Hook = isGlu ? nullptr : x87Wrapper(name, original);
                hook->original = x87Hook ? x87Hook : original;
            }
            if (void* x87Hook = hook || isGlu ? nullptr : x87Wrapper(name, original)) {
                writeEntry(slot, x87Hook);
                ++repointed;
            }
            if (void* sseHook = hook || isGlu ? nullptr : sseWrapper(name, original)) {
                writeEntry(slot, sseHook);
                ++repointed;
            }
            if (hook || isGlu) {
                writeEntry(slot, hook ? hook->wrapper : original);
                ++repointed;
            }
        }
    }
    record("harness: %d entries repointed", repointed);
    // A fault on a function the program does not import would never happen.
    for (const Hook& hook : hooks)
        if ((hook.failEvery || hook.failAt != 0) && !hook.original) {
            record("harness: the program does not import %s", hook.name);
            return false;
        }
    return true;
}

void openLog(HINSTANCE self)
{
    char path[MAX_PATH + 16];
    DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    while (length > 0 && path[length - 1] != '\\' && path[length - 1] != '/')
        --length;
    lstrcpyA(path + length, "faults.log");
    logFile = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool attach(HINSTANCE self)
{
    openLog(self);
    char faults[512] = "";
    GetEnvironmentVariableA("VANDREL_FAULTS", faults, sizeof faults);
    record("harness: faults \"%s\"", faults);
    char frames[8] = "";
    GetEnvironmentVariableA("VANDREL_FRAMES", frames, sizeof frames);
    recordFrames = frames[0] != '\0';
    defineHooks();
    if (!readFaults(faults)) {
        record("harness: cannot read the faults");
        return false;
    }
    if (!readX87Option(self)) {
        record("harness: cannot read VANDREL_X87");
        return false;
    }
    if (!readSseOptions(self)) {
        record("harness: cannot read VANDREL_SSE or VANDREL_WATCH");
        return false;
    }
    char path[MAX_PATH + 16];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    lstrcpyA(path + length, "\\glu32.dll");
    HMODULE realGlu = LoadLibraryA(path);
    if (!realGlu || realGlu == self) {
        record("harness: cannot load the real GLU from %s", path);
        return false;
    }
    return repointImports(realGlu);
}

}  // namespace

// A failed attach fails the program's start: no run without the harness.
extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        return attach(self) ? TRUE : FALSE;
    if (reason == DLL_PROCESS_DETACH) {
        reportWatches();
        record("end blocks-held %d files-open %d", countHeld(heldBlocks, 256), countHeld(openFiles, 64));
    }
    return TRUE;
}

// The GLU functions the program imports, so that the loader resolves them
// here. The attach repoints every one to the real GLU; reaching one of these
// is a fault of the harness, which ends the process at once.
static void unreachable(const char* name)
{
    record("harness: %s reached the stand-in", name);
    ExitProcess(3);
}

extern "C" {
__declspec(dllexport) void gluGetString() { unreachable("gluGetString"); }
__declspec(dllexport) void gluErrorString() { unreachable("gluErrorString"); }
}
