// The stand-in's SSE part: Windows's answer to the program's SSE question,
// and the program's own functions watched, to see which conversion path its
// pictures take.
//
// VANDREL_SSE: the program's GetProcAddress is hooked, and its look-up of
// IsProcessorFeaturePresent answered:
//   no       with this stand-in's function, which answers no to every
//            feature: to this one every Windows before XP that has the
//            function answers so
//   missing  with null, as Windows 95's KERNEL32, which lacks the function
//   windows  with Windows's own function, whose answers are passed through
// Each look-up and each question goes to sse.log beside this DLL, one line
// each: "GetProcAddress(MODULE, NAME) = RESULT", "[answered]" when the
// stand-in answered; "IsProcessorFeaturePresent(FEATURE) = ANSWER".
//
// VANDREL_WATCH, words "NAME@RVA" (hexadecimal): a breakpoint on the first
// byte of the program's code there, counted on each entry and put back after
// it; the test reads the addresses from the build's unstripped copy of the
// program (the same code). "NAME@RVA+arg": the entries are counted by their
// first argument too, an enumeration (0 to 7). The first entry of each is
// logged when it happens ("NAME first entered"), the counts at the end
// ("watch NAME entered N times", then "watch NAME first argument V: N
// times" for each value seen). The program's code differs only in that
// byte, and runs its own first instruction in each entry.
#include "sse_hooks.h"

#include "x87_hooks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HANDLE sseLog = INVALID_HANDLE_VALUE;

void note(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    writeLogLine(sseLog, format, arguments);
    va_end(arguments);
}

unsigned long long address(const void* value) { return reinterpret_cast<uintptr_t>(value); }
unsigned long long address(FARPROC function) { return address(reinterpret_cast<void*>(function)); }

enum Answer { answerNone, answerNo, answerMissing, answerWindows } answer = answerNone;

typedef FARPROC(WINAPI* GetProcAddressFunction)(HMODULE, LPCSTR);
typedef BOOL(WINAPI* FeatureFunction)(DWORD);
GetProcAddressFunction realGetProcAddress;
FeatureFunction windowsFeature;

BOOL WINAPI answeredNo(DWORD feature)
{
    note("IsProcessorFeaturePresent(%lu) = 0 [answered]", feature);
    return FALSE;
}

BOOL WINAPI passedOn(DWORD feature)
{
    const BOOL present = windowsFeature(feature);
    note("IsProcessorFeaturePresent(%lu) = %d", feature, present);
    return present;
}

FARPROC WINAPI hookedGetProcAddress(HMODULE module, LPCSTR name)
{
    FARPROC found = realGetProcAddress(module, name);
    char moduleName[32] = "KERNEL32";
    if (!module || module != GetModuleHandleA("KERNEL32.DLL"))
        std::snprintf(moduleName, sizeof moduleName, "%#llx", address(module));
    if (IS_INTRESOURCE(name)) {
        note("GetProcAddress(%s, #%u) = %#llx", moduleName, static_cast<unsigned>(address(name)), address(found));
        return found;
    }
    if (std::strcmp(name, "IsProcessorFeaturePresent") != 0) {
        note("GetProcAddress(%s, %s) = %#llx", moduleName, name, address(found));
        return found;
    }
    switch (answer) {
    case answerNo:
        note("GetProcAddress(%s, %s) = stand-in [answered]", moduleName, name);
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(answeredNo));
    case answerMissing:
        note("GetProcAddress(%s, %s) = 0 [answered]", moduleName, name);
        return nullptr;
    default:
        note("GetProcAddress(%s, %s) = %#llx", moduleName, name, address(found));
        windowsFeature = reinterpret_cast<FeatureFunction>(reinterpret_cast<void*>(found));
        return found ? reinterpret_cast<FARPROC>(reinterpret_cast<void*>(passedOn)) : nullptr;
    }
}

struct Watch {
    char name[64];
    BYTE* code;
    BYTE firstByte;
    bool byArgument;
    unsigned long entries;
    unsigned long byValue[9];  // the first argument's values 0 to 7, then any other
};
Watch watches[8];
int watchCount;
Watch* rearming;  // the watch whose breakpoint goes back after one step

const BYTE int3 = 0xCC;
const DWORD trapFlag = 0x100;

void writeCode(BYTE* code, BYTE value)
{
    *code = value;
    FlushInstructionCache(GetCurrentProcess(), code, 1);
}

Watch* watchAt(const BYTE* code)
{
    for (int i = 0; i < watchCount; ++i)
        if (watches[i].code == code)
            return &watches[i];
    return nullptr;
}

// A breakpoint of a watch: counted, its byte put back, and the entry run
// again with one step traced; after that step the breakpoint goes back.
LONG CALLBACK onException(EXCEPTION_POINTERS* exception)
{
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    CONTEXT* context = exception->ContextRecord;
    if (code == EXCEPTION_BREAKPOINT) {
        // Where the int3 is, or just past it, as the system reports it.
        const BYTE* at = static_cast<const BYTE*>(exception->ExceptionRecord->ExceptionAddress);
        Watch* watch = watchAt(at);
        if (!watch)
            watch = watchAt(at - 1);
        if (!watch)
            return EXCEPTION_CONTINUE_SEARCH;
        if (watch->entries++ == 0)
            note("%s first entered", watch->name);
        if (watch->byArgument) {
            // At the entry, before the function has touched its stack.
#ifdef _WIN64
            const unsigned long long first = context->Rcx & 0xFFFFFFFFu;
#else
            const unsigned long long first = *reinterpret_cast<const DWORD*>(context->Esp + 4);
#endif
            ++watch->byValue[first < 8 ? first : 8];
        }
        writeCode(watch->code, watch->firstByte);
#ifdef _WIN64
        context->Rip = address(watch->code);
#else
        context->Eip = static_cast<DWORD>(address(watch->code));
#endif
        context->EFlags |= trapFlag;
        rearming = watch;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (code == EXCEPTION_SINGLE_STEP && rearming) {
        writeCode(rearming->code, int3);
        rearming = nullptr;
        context->EFlags &= ~trapFlag;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// Reads "NAME@RVA" words and sets a breakpoint on each; false on a word it
// cannot read or an address outside the program's code.
bool readWatches(const char* words)
{
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    for (const char* word = words; *word;) {
        while (*word == ' ')
            ++word;
        if (!*word)
            break;
        const size_t length = std::strcspn(word, " ");
        const char* at = static_cast<const char*>(std::memchr(word, '@', length));
        if (!at || at == word || static_cast<size_t>(at - word) >= sizeof watches[0].name ||
            watchCount == static_cast<int>(sizeof watches / sizeof watches[0]))
            return false;
        char* end = nullptr;
        const unsigned long rva = std::strtoul(at + 1, &end, 16);
        Watch& watch = watches[watchCount];
        watch.byArgument = std::strncmp(end, "+arg", 4) == 0;
        if (watch.byArgument)
            end += 4;
        if (end != word + length || rva == 0 || rva >= nt->OptionalHeader.SizeOfImage)
            return false;
        lstrcpynA(watch.name, word, static_cast<int>(at - word) + 1);
        watch.code = base + rva;
        // A page of the image made writable for an earlier watch reads as
        // copy-on-write: still the program's code.
        MEMORY_BASIC_INFORMATION region;
        if (!VirtualQuery(watch.code, &region, sizeof region) ||
            !(region.Protect &
              (PAGE_EXECUTE_READ | PAGE_EXECUTE | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)))
            return false;
        DWORD protection = 0;
        if (!VirtualProtect(watch.code, 1, PAGE_EXECUTE_READWRITE, &protection))
            return false;
        watch.firstByte = *watch.code;
        note("harness: watching %s at rva %#lx, first byte %#x", watch.name, rva, watch.firstByte);
        writeCode(watch.code, int3);
        ++watchCount;
        word += length;
    }
    return watchCount == 0 || AddVectoredExceptionHandler(1, onException) != nullptr;
}

}  // namespace

bool readSseOptions(HINSTANCE self)
{
    char option[32] = "";
    char watched[512] = "";
    GetEnvironmentVariableA("VANDREL_SSE", option, sizeof option);
    GetEnvironmentVariableA("VANDREL_WATCH", watched, sizeof watched);
    if (!option[0] && !watched[0])
        return true;
    char path[MAX_PATH + 16];
    DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    while (length > 0 && path[length - 1] != '\\' && path[length - 1] != '/')
        --length;
    lstrcpyA(path + length, "sse.log");
    sseLog = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    note("harness: VANDREL_SSE \"%s\" VANDREL_WATCH \"%s\"", option, watched);
    if (option[0]) {
        if (std::strcmp(option, "no") == 0)
            answer = answerNo;
        else if (std::strcmp(option, "missing") == 0)
            answer = answerMissing;
        else if (std::strcmp(option, "windows") == 0)
            answer = answerWindows;
        else
            return false;
    }
    if (!readWatches(watched)) {
        note("harness: cannot watch \"%s\"", watched);
        return false;
    }
    return true;
}

void* sseWrapper(const char* name, void* original)
{
    if (answer == answerNone || std::strcmp(name, "GetProcAddress") != 0)
        return nullptr;
    realGetProcAddress = reinterpret_cast<GetProcAddressFunction>(original);
    return reinterpret_cast<void*>(hookedGetProcAddress);
}

void reportWatches()
{
    for (int i = 0; i < watchCount; ++i) {
        const Watch& watch = watches[i];
        note("watch %s entered %lu times", watch.name, watch.entries);
        for (int value = 0; watch.byArgument && value < 8; ++value)
            if (watch.byValue[value])
                note("watch %s first argument %d: %lu times", watch.name, value, watch.byValue[value]);
        if (watch.byValue[8])
            note("watch %s first argument other: %lu times", watch.name, watch.byValue[8]);
    }
}
