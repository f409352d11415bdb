// A small Win32 console tool that looks at and drives the running viewer
// from the end-to-end tests. It reads commands from its standard input, one
// per line, and answers each with one or more lines ending in "." alone, so
// a test keeps one Wine process for the whole run.
//
//   wait SECONDS TITLE      -> "ok" once a top-level window with that caption is shown
//   rect TITLE              -> "window L T R B" and "client L T R B" (screen coordinates)
//   menu TITLE              -> "menu present" when the window has a menu bar
//   menutemplate ID FILE    -> menu resource ID in FILE, one line per item:
//                              "item flags=F [id=N] TEXT", sub-items indented
//   key VK TITLE            -> posts WM_KEYDOWN with that virtual-key code
//   command ID TITLE        -> posts WM_COMMAND with that identifier
//   close TITLE             -> posts WM_CLOSE
//   send MSG WPARAM TITLE   -> "result N": sends the message (lParam 0) and prints its
//                              result; WPARAM "self" is the window itself, "other" a
//                              hidden window of the inspector's own
//   move X Y TITLE          -> moves the window's top-left corner to (X, Y)
//   ping TITLE              -> "ms N": round trip of a message through its queue
//   controls TITLE          -> "visible 0|1", "client L T R B", then one line per child:
//                              "control ID CLASS STYLE L T R B TEXT"
//   template ID FILE        -> the dialog template of resource ID in FILE, decoded
//   resources FILE          -> one line per resource in FILE: "resource TYPE NAME LANGUAGE",
//                              numbers for integer identifiers
//   memory TITLE            -> "private BYTES working BYTES" of the window's process
//   module NAME TITLE       -> "module PATH": the file of the DLL named NAME (any case)
//                              that the window's process has loaded, "none" when it has
//                              none of that name
//   shown SECONDS TITLE     -> "ok" once the window exists and its client area on
//                              the screen holds a pixel that is not black
//   keyframe VK TITLE       -> "ms N looks L": from posting WM_KEYDOWN with that code
//                              until the client area on the screen changes, seen
//                              after L captures of the screen
//   keys SEQUENCE TITLE     -> "posted N": one WM_KEYDOWN per character, < > ^ v for
//                              Left Right Up Down, a letter or digit for its own key
//   size W H TITLE          -> sets the window's outer size
//   show STATE TITLE        -> ShowWindow with minimize, restore or maximize
//   count TITLE             -> "count N": top-level windows with that caption
//   running NAME            -> "running N": processes whose program file is named NAME
//   hold TITLE              -> "held PID": keeps a handle on the window's process, "none"
//                              when there is no such window
//   exitcode SECONDS        -> "exit N" once the held process has ended, "running" when it
//                              has not within SECONDS, "none" when nothing is held
//   pixelformat [DLL]       -> "format N of M flags F colour C red R@S green G@S blue B@S
//                              depth D palette 0|1": what ChoosePixelFormat gives for the
//                              program's own descriptor on a window of the inspector's,
//                              read back once set; with DLL (a full path), that OpenGL
//                              is loaded first, as the program loads one from its folder
//   picture FILE            -> "shown W H": a BMP file put on the screen through GDI, as an
//                              OpenGL that presents through GDI puts its frame there
//                              (StretchDIBits of the bits as they are), in a window
//                              "inspector picture" whose client area is the picture
//   quit
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win32/pixel_format.h"

static std::vector<std::string> splitArguments(const std::string& line, size_t count)
{
    // The last argument takes the rest of the line, so titles may hold spaces
    // when they come last.
    std::vector<std::string> parts;
    size_t position = 0;
    while (parts.size() + 1 < count && position < line.size()) {
        size_t end = line.find(' ', position);
        if (end == std::string::npos)
            end = line.size();
        parts.push_back(line.substr(position, end - position));
        position = end + 1;
    }
    if (position < line.size())
        parts.push_back(line.substr(position));
    return parts;
}

static HWND findTitle(const std::string& title)
{
    return FindWindowA(nullptr, title.c_str());
}

// A window made but never shown is of no use to a test: it waits for one
// that is, and fails in its bound when none comes.
static bool shownTitle(const std::string& title)
{
    HWND window = findTitle(title);
    return window && IsWindowVisible(window);
}

static void printRect(const char* name, RECT r)
{
    std::printf("%s %ld %ld %ld %ld\n", name, r.left, r.top, r.right, r.bottom);
}

static std::string wideText(const WORD*& p)
{
    std::string text;
    while (*p)
        text += static_cast<char>(*p++ & 0x7F);
    ++p;
    return text;
}

// Decodes a standard menu template, item by item, until the level's last.
static const WORD* printMenuItems(const WORD* p, int level)
{
    for (;;) {
        WORD flags = *p++;
        WORD id = 0;
        if (!(flags & MF_POPUP))
            id = *p++;
        std::string text = wideText(p);
        std::printf("%*sitem flags=0x%04x", level * 2, "", flags);
        if (!(flags & MF_POPUP))
            std::printf(" id=%u", id);
        std::printf(" %s\n", text.c_str());
        if (flags & MF_POPUP)
            p = printMenuItems(p, level + 1);
        if (flags & MF_END)
            return p;
    }
}

static const BYTE* loadResourceBytes(const std::string& file, int type, int id)
{
    HMODULE module = LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC resource = module ? FindResourceExA(module, MAKEINTRESOURCEA(type), MAKEINTRESOURCEA(id),
                                              MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US))
                            : nullptr;
    if (!resource) {
        std::printf("error no resource %d of type %d in %s\n", id, type, file.c_str());
        return nullptr;
    }
    return static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
}

// A resource type or name: its number when it is an integer identifier.
static std::string resourceName(LPCSTR name)
{
    return IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<ULONG_PTR>(name)) : std::string(name);
}

static BOOL CALLBACK printResourceLanguage(HMODULE, LPCSTR type, LPCSTR name, WORD language, LONG_PTR)
{
    std::printf("resource %s %s %u\n", resourceName(type).c_str(), resourceName(name).c_str(), language);
    return TRUE;
}

static BOOL CALLBACK listResourceNames(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR)
{
    EnumResourceLanguagesA(module, type, name, printResourceLanguage, 0);
    return TRUE;
}

static BOOL CALLBACK listResourceTypes(HMODULE module, LPSTR type, LONG_PTR)
{
    EnumResourceNamesA(module, type, listResourceNames, 0);
    return TRUE;
}

static void listResources(const std::string& file)
{
    HMODULE module = LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        std::printf("error cannot open %s\n", file.c_str());
        return;
    }
    EnumResourceTypesA(module, listResourceTypes, 0);
    FreeLibrary(module);
}

static void describeMenuTemplate(const std::string& file, int id)
{
    const BYTE* data = loadResourceBytes(file, 4, id);
    if (!data)
        return;
    const WORD* p = reinterpret_cast<const WORD*>(data);
    std::printf("menu version=%u headersize=%u\n", p[0], p[1]);
    printMenuItems(p + 2 + p[1] / 2, 0);
}

static BOOL CALLBACK describeChild(HWND child, LPARAM)
{
    char className[64] = "", text[4096] = "";
    GetClassNameA(child, className, sizeof(className));
    GetWindowTextA(child, text, sizeof(text));
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    std::printf("control %d %s 0x%08lx %ld %ld %ld %ld %s\n", GetDlgCtrlID(child), className,
                static_cast<unsigned long>(GetWindowLongA(child, GWL_STYLE)), r.left, r.top, r.right, r.bottom,
                text);
    return TRUE;
}

// Decodes a standard (not extended) dialog template.
static const WORD* printSzOrOrd(const char* name, const WORD* p)
{
    if (*p == 0xFFFF) {
        std::printf("%s #%u\n", name, p[1]);
        return p + 2;
    }
    std::string text;
    while (*p)
        text += static_cast<char>(*p++ & 0x7F);
    std::printf("%s \"%s\"\n", name, text.c_str());
    return p + 1;
}

static void describeTemplate(const std::string& file, int id)
{
    const BYTE* data = loadResourceBytes(file, 5, id);
    if (!data)
        return;
    DLGTEMPLATE header;
    std::memcpy(&header, data, sizeof(header));
    std::printf("dialog style=0x%08lx exstyle=0x%08lx count=%u x=%d y=%d cx=%d cy=%d\n", header.style,
                header.dwExtendedStyle, header.cdit, header.x, header.y, header.cx, header.cy);
    const WORD* p = reinterpret_cast<const WORD*>(data + 18);
    p = printSzOrOrd("menu", p);
    p = printSzOrOrd("class", p);
    p = printSzOrOrd("caption", p);
    if (header.style & DS_SETFONT) {
        std::printf("fontsize %u\n", *p++);
        p = printSzOrOrd("font", p);
    }
    for (unsigned i = 0; i < header.cdit; ++i) {
        p = reinterpret_cast<const WORD*>((reinterpret_cast<UINT_PTR>(p) + 3) & ~static_cast<UINT_PTR>(3));
        DLGITEMTEMPLATE item;
        std::memcpy(&item, p, sizeof(item));
        std::printf("item style=0x%08lx exstyle=0x%08lx x=%d y=%d cx=%d cy=%d id=%d\n", item.style,
                    item.dwExtendedStyle, item.x, item.y, item.cx, item.cy, static_cast<short>(item.id));
        p = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(p) + 18);
        p = printSzOrOrd("class", p);
        p = printSzOrOrd("text", p);
        WORD extra = *p++;
        p = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(p) + extra);
    }
}

// The client area as the screen shows it, 32-bit pixels; empty without one.
static std::vector<DWORD> clientPixels(HWND window)
{
    RECT client = {};
    if (!window || !GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0)
        return {};
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const int width = client.right - client.left, height = client.bottom - client.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, client.left, client.top, SRCCOPY);
    GdiFlush();
    std::vector<DWORD> pixels(static_cast<const DWORD*>(bits),
                              static_cast<const DWORD*>(bits) + static_cast<size_t>(width) * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

static int countProcesses(const std::string& name)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        count += lstrcmpiA(entry.szExeFile, name.c_str()) == 0 ? 1 : 0;
    CloseHandle(snapshot);
    return count;
}

static bool anyLit(const std::vector<DWORD>& pixels)
{
    for (DWORD pixel : pixels)
        if (pixel & 0xFFFFFF)
            return true;
    return false;
}

static double millisecondsSince(LARGE_INTEGER start)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// A hidden top-level window of the inspector's own, for messages that name
// the window they come from.
static HWND ownWindow()
{
    static HWND window = CreateWindowExA(0, "STATIC", "inspector", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                         GetModuleHandleA(nullptr), nullptr);
    return window;
}

// The picture of the "picture" command: its window paints it on every
// WM_PAINT, through the same GDI call an OpenGL presenting through GDI makes.
static std::vector<char> pictureFile;

static LRESULT CALLBACK pictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC deviceContext = BeginPaint(window, &paint);
        const auto* file = reinterpret_cast<const BITMAPFILEHEADER*>(pictureFile.data());
        const auto* info = reinterpret_cast<const BITMAPINFO*>(pictureFile.data() + sizeof(BITMAPFILEHEADER));
        const LONG width = info->bmiHeader.biWidth, height = std::labs(info->bmiHeader.biHeight);
        StretchDIBits(deviceContext, 0, 0, width, height, 0, 0, width, height, pictureFile.data() + file->bfOffBits,
                      info, DIB_RGB_COLORS, SRCCOPY);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static void showPicture(const std::string& path)
{
    FILE* stream = std::fopen(path.c_str(), "rb");
    pictureFile.clear();
    if (stream) {
        char block[65536];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, stream)) > 0)
            pictureFile.insert(pictureFile.end(), block, block + got);
        std::fclose(stream);
    }
    if (pictureFile.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || pictureFile[0] != 'B' ||
        pictureFile[1] != 'M') {
        std::printf("error not a BMP file: %s\n", path.c_str());
        return;
    }
    const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(pictureFile.data() + sizeof(BITMAPFILEHEADER));
    const LONG width = info->biWidth, height = std::labs(info->biHeight);
    static HWND window = nullptr;
    if (!window) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = pictureProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "inspector picture";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "inspector picture", "inspector picture", WS_POPUP, 0, 0, 1, 1, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    // Beside the viewer's usual place, not over it.
    SetWindowPos(window, HWND_TOP, 480, 50, width, height, SWP_SHOWWINDOW);
    InvalidateRect(window, nullptr, FALSE);
    // Its messages are handled here, while no command is read.
    const DWORD limit = GetTickCount() + 500;
    MSG message;
    while (static_cast<int>(limit - GetTickCount()) > 0) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Sleep(10);
    }
    std::printf("shown %ld %ld\n", width, height);
}

// Top-level windows are counted from one list taken at once. Walking them
// with FindWindowEx from the last one found goes wrong when that window is
// destroyed in between (an About box closing as it is counted): Wine 10's
// server then follows the sibling chain of a window already unlinked, and
// never comes back.
struct CaptionCount {
    std::string caption;
    int found;
};

static BOOL CALLBACK countCaption(HWND window, LPARAM data)
{
    auto* count = reinterpret_cast<CaptionCount*>(data);
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    if (count->caption == text)
        ++count->found;
    return TRUE;
}

// The process of a window the test asked to hold: its exit code stays
// readable after it ends, whoever started it (a shortcut's launcher need not
// pass the code on).
static HANDLE heldProcess = nullptr;

static void run(const std::string& line)
{
    std::string verb = line.substr(0, line.find(' '));
    std::string rest = line.size() > verb.size() ? line.substr(verb.size() + 1) : "";
    if (verb == "wait") {
        auto args = splitArguments(rest, 2);  // SECONDS TITLE
        DWORD limit = GetTickCount() + static_cast<DWORD>(std::atoi(args[0].c_str()) * 1000);
        while (!shownTitle(args.size() > 1 ? args[1] : "") && static_cast<int>(limit - GetTickCount()) > 0)
            Sleep(100);
        std::printf("%s\n", shownTitle(args.size() > 1 ? args[1] : "") ? "ok" : "timeout");
    } else if (verb == "rect") {
        HWND window = findTitle(rest);
        RECT outer = {}, client = {};
        GetWindowRect(window, &outer);
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        printRect("window", outer);
        printRect("client", client);
    } else if (verb == "menu") {
        // Menu handles of another process cannot be read under Wine, so the
        // items come from the resource (menutemplate) and the keys.
        HWND window = findTitle(rest);
        std::printf("%s\n", window && GetMenu(window) ? "menu present" : "no menu");
    } else if (verb == "key" || verb == "command") {
        auto args = splitArguments(rest, 2);  // CODE TITLE
        HWND window = findTitle(args.size() > 1 ? args[1] : "");
        WPARAM code = static_cast<WPARAM>(std::strtoul(args[0].c_str(), nullptr, 0));
        PostMessageA(window, verb == "key" ? WM_KEYDOWN : WM_COMMAND, code, verb == "key" ? 1 : 0);
    } else if (verb == "move") {
        auto args = splitArguments(rest, 3);  // X Y TITLE
        SetWindowPos(findTitle(args.size() > 2 ? args[2] : ""), nullptr, std::atoi(args[0].c_str()),
                     std::atoi(args[1].c_str()), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    } else if (verb == "send") {
        auto args = splitArguments(rest, 3);  // MSG WPARAM TITLE
        HWND window = findTitle(args.size() > 2 ? args[2] : "");
        const std::string which = args.size() > 1 ? args[1] : "0";
        WPARAM wParam = which == "self"    ? reinterpret_cast<WPARAM>(window)
                        : which == "other" ? reinterpret_cast<WPARAM>(ownWindow())
                                           : static_cast<WPARAM>(std::strtoul(which.c_str(), nullptr, 0));
        const UINT message = static_cast<UINT>(std::strtoul(args.empty() ? "0" : args[0].c_str(), nullptr, 0));
        DWORD_PTR result = 0;
        if (window && SendMessageTimeoutA(window, message, wParam, 0, SMTO_NORMAL, 5000, &result))
            std::printf("result %lld\n", static_cast<long long>(static_cast<LONG_PTR>(result)));
        else
            std::printf("timeout\n");
    } else if (verb == "close") {
        PostMessageA(findTitle(rest), WM_CLOSE, 0, 0);
    } else if (verb == "ping") {
        DWORD start = GetTickCount();
        DWORD_PTR result = 0;
        LRESULT answered = SendMessageTimeoutA(findTitle(rest), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
        std::printf(answered ? "ms %lu\n" : "timeout %lu\n", GetTickCount() - start);
    } else if (verb == "controls") {
        HWND window = findTitle(rest);
        // A modal dialog is shown only once WM_INITDIALOG has returned, so
        // "visible 1" says the children below are all made and filled in.
        // It is asked first: the dialog's thread runs on while they are read.
        std::printf("visible %d\n", window && IsWindowVisible(window) ? 1 : 0);
        RECT client = {};
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        printRect("client", client);
        EnumChildWindows(window, describeChild, 0);
    } else if (verb == "menutemplate") {
        auto args = splitArguments(rest, 2);  // ID FILE
        describeMenuTemplate(args.size() > 1 ? args[1] : "", std::atoi(args[0].c_str()));
    } else if (verb == "template") {
        auto args = splitArguments(rest, 2);  // ID FILE
        describeTemplate(args.size() > 1 ? args[1] : "", std::atoi(args[0].c_str()));
    } else if (verb == "resources") {
        listResources(rest);
    } else if (verb == "keys") {
        auto args = splitArguments(rest, 2);  // SEQUENCE TITLE
        HWND window = findTitle(args.size() > 1 ? args[1] : "");
        int posted = 0;
        for (char c : args.empty() ? std::string() : args[0]) {
            WPARAM code = c == '<' ? VK_LEFT : c == '>' ? VK_RIGHT : c == '^' ? VK_UP : c == 'v' ? VK_DOWN
                                                                                  : static_cast<WPARAM>(std::toupper(c));
            posted += PostMessageA(window, WM_KEYDOWN, code, 1) ? 1 : 0;
        }
        std::printf("posted %d\n", posted);
    } else if (verb == "size") {
        auto args = splitArguments(rest, 3);  // W H TITLE
        SetWindowPos(findTitle(args.size() > 2 ? args[2] : ""), nullptr, 0, 0, std::atoi(args[0].c_str()),
                     std::atoi(args.size() > 1 ? args[1].c_str() : "0"), SWP_NOMOVE | SWP_NOZORDER);
    } else if (verb == "show") {
        auto args = splitArguments(rest, 2);  // STATE TITLE
        const std::string state = args.empty() ? "" : args[0];
        ShowWindow(findTitle(args.size() > 1 ? args[1] : ""), state == "minimize"   ? SW_MINIMIZE
                                                               : state == "maximize" ? SW_MAXIMIZE
                                                                                     : SW_RESTORE);
    } else if (verb == "count") {
        CaptionCount count = {rest, 0};
        EnumWindows(countCaption, reinterpret_cast<LPARAM>(&count));
        std::printf("count %d\n", count.found);
    } else if (verb == "running") {
        std::printf("running %d\n", countProcesses(rest));
    } else if (verb == "hold") {
        DWORD processId = 0;
        GetWindowThreadProcessId(findTitle(rest), &processId);
        if (heldProcess)
            CloseHandle(heldProcess);
        heldProcess = processId ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId) : nullptr;
        if (heldProcess)
            std::printf("held %lu\n", static_cast<unsigned long>(processId));
        else
            std::printf("none\n");
    } else if (verb == "exitcode") {
        DWORD code = 0;
        if (!heldProcess)
            std::printf("none\n");
        else if (WaitForSingleObject(heldProcess, static_cast<DWORD>(std::atoi(rest.c_str())) * 1000) != WAIT_OBJECT_0)
            std::printf("running\n");
        else if (GetExitCodeProcess(heldProcess, &code))
            std::printf("exit %lu\n", static_cast<unsigned long>(code));
        else
            std::printf("none\n");
    } else if (verb == "memory") {
        DWORD processId = 0;
        GetWindowThreadProcessId(findTitle(rest), &processId);
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
        PROCESS_MEMORY_COUNTERS_EX counters = {};
        counters.cb = sizeof(counters);
        if (process && GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                            sizeof(counters)))
            std::printf("private %lu working %lu\n", static_cast<unsigned long>(counters.PrivateUsage),
                        static_cast<unsigned long>(counters.WorkingSetSize));
        if (process)
            CloseHandle(process);
    } else if (verb == "module") {
        auto args = splitArguments(rest, 2);  // NAME TITLE
        DWORD processId = 0;
        GetWindowThreadProcessId(findTitle(args.size() > 1 ? args[1] : ""), &processId);
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
        HMODULE modules[256];
        DWORD bytes = 0;
        std::string found = "none";
        if (process && EnumProcessModules(process, modules, sizeof modules, &bytes)) {
            const DWORD count = std::min<DWORD>(bytes / sizeof modules[0], 256);
            for (DWORD i = 0; i < count; ++i) {
                char name[MAX_PATH] = "", path[MAX_PATH] = "";
                if (GetModuleBaseNameA(process, modules[i], name, sizeof name) && lstrcmpiA(name, args[0].c_str()) == 0 &&
                    GetModuleFileNameExA(process, modules[i], path, sizeof path)) {
                    found = std::string("module ") + path;
                    break;
                }
            }
        }
        std::printf("%s\n", found.c_str());
        if (process)
            CloseHandle(process);
    } else if (verb == "shown") {
        auto args = splitArguments(rest, 2);  // SECONDS TITLE
        const std::string title = args.size() > 1 ? args[1] : "";
        DWORD limit = GetTickCount() + static_cast<DWORD>(std::atoi(args[0].c_str()) * 1000);
        bool shown = false;
        while (!(shown = anyLit(clientPixels(findTitle(title)))) && static_cast<int>(limit - GetTickCount()) > 0)
            Sleep(1);
        std::printf("%s\n", shown ? "ok" : "timeout");
    } else if (verb == "keyframe") {
        auto args = splitArguments(rest, 2);  // VK TITLE
        HWND window = findTitle(args.size() > 1 ? args[1] : "");
        const std::vector<DWORD> before = clientPixels(window);
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        PostMessageA(window, WM_KEYDOWN, static_cast<WPARAM>(std::strtoul(args[0].c_str(), nullptr, 0)), 1);
        bool changed = false;
        int looks = 0;
        while (!(changed = clientPixels(window) != before) && millisecondsSince(start) < 5000)
            ++looks;
        // The looks tell the resolution: one look is one capture of the screen.
        std::printf(changed ? "ms %.2f looks %d\n" : "timeout %.2f looks %d\n", millisecondsSince(start), looks + 1);
    } else if (verb == "picture") {
        showPicture(rest);
    } else if (verb == "pixelformat") {
        // Wine's GDI hands the pixel-format calls to the opengl32 loaded in
        // the process; one loaded by path first is the one it finds.
        // (Its own imports, libgallium_wgl.dll, are looked for beside it.)
        if (!rest.empty() && !LoadLibraryExA(rest.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
            std::printf("error cannot load %s (%lu)\n", rest.c_str(), static_cast<unsigned long>(GetLastError()));
            return;
        }
        HWND window = CreateWindowExA(0, "STATIC", "inspector pixel format", WS_POPUP, 0, 0, 8, 8, nullptr,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
        HDC deviceContext = GetDC(window);
        applyPixelFormat(deviceContext);
        PIXELFORMATDESCRIPTOR format = {};
        const int index = GetPixelFormat(deviceContext);
        const int count = DescribePixelFormat(deviceContext, index, sizeof format, &format);
        if (index > 0 && count > 0)
            std::printf("format %d of %d flags 0x%lx colour %d red %d@%d green %d@%d blue %d@%d depth %d palette %d\n",
                        index, count, static_cast<unsigned long>(format.dwFlags), format.cColorBits,
                        format.cRedBits, format.cRedShift, format.cGreenBits, format.cGreenShift,
                        format.cBlueBits, format.cBlueShift, format.cDepthBits,
                        (format.dwFlags & PFD_NEED_PALETTE) ? 1 : 0);
        else
            std::printf("format none (chosen and set: %d, formats offered: %d)\n", index, count);
        ReleaseDC(window, deviceContext);
        DestroyWindow(window);
    } else {
        std::printf("error unknown command %s\n", verb.c_str());
    }
}

int main()
{
    char buffer[1024];
    while (std::fgets(buffer, sizeof(buffer), stdin)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line == "quit")
            break;
        if (!line.empty())
            run(line);
        std::printf(".\n");
        std::fflush(stdout);
    }
    return 0;
}
