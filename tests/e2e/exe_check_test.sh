#!/usr/bin/env bash
# exe_check.sh against small 32-bit programs that each break one of its
# claims, so that each check is seen to fail on what it guards, and the
# plain program, and the cases just inside a limit, pass:
#   - instructions outside the conversion paths and in each of them, by
#     the level each may use;
#   - a shipped copy that is not the build's stripped one, debug sections,
#     a program over 48 KiB (and one of exactly 48 KiB);
#   - PE header versions after 4.0 (and 3.10, NT 3.1's, before it);
#   - a DLL outside the six, an import by ordinal, an import off the list,
#     list lines naming a later Windows or no source, an import the headers
#     declare only for a later Windows;
#   - no imports at all; IsProcessorFeaturePresent not looked up (its name
#     there without GetProcAddress, or GetProcAddress for another);
#   - thread-local data, a pseudo-relocation;
#   - an installer importing a W function, NSIS installers carrying a plugin
#     that does, or packed so that what they carry cannot be read.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
WORK=${WORK:-$(mktemp -d)}
. "$here/checks.sh"
# The threading model the product is built with (cmake/mingw-common.cmake),
# named outright: the bare name follows whichever alternative is set.
cc=i686-w64-mingw32-g++-posix

cat >"$WORK/program.cpp" <<'EOF'
#include <windows.h>
#include <stdlib.h>

void breakage();

extern "C" void WinMainCRTStartup()
{
#if defined(NO_FEATURE_LOOKUP)
    // The name is there, but nothing looks it up.
    static const char* volatile name = "IsProcessorFeaturePresent";
    const bool found = GetModuleHandleA(name) != nullptr;
#elif defined(OTHER_LOOKUP)
    const bool found = GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "IsDebuggerPresent") != nullptr;
#else
    const bool found = GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "IsProcessorFeaturePresent") != nullptr;
#endif
    breakage();
    exit(found);
}
EOF
# Windows's headers only where a case calls Windows: they take most of a
# build's time.
cat >"$WORK/breakage.cpp" <<'EOF'
#if defined(PATH)
// Named as a dispatched conversion path is.
namespace {
__attribute__((noinline)) unsigned int PATH(const unsigned char*, unsigned char*, unsigned int)
{
    __asm__ volatile(INSTRUCTION);
    return 0;
}
}
void breakage() { PATH(nullptr, nullptr, 0); }
#elif defined(INSTRUCTION)
void breakage() { __asm__ volatile(INSTRUCTION); }
#elif defined(FILLER)
// Data that the link keeps, to make the program a given size.
extern const char filler[FILLER] = {1};
const char* volatile kept;
void breakage() { kept = filler; }
#elif defined(LATER_IMPORT)
#include <windows.h>
void breakage()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
}
#elif defined(LATER_HEADER)
#include <windows.h>
// Declared by MinGW-w64 only from _WIN32_WINNT 0x0600 on.
void breakage() { GetTickCount64(); }
#elif defined(OTHER_DLL)
extern "C" int sharedFunction();
void breakage() { sharedFunction(); }
#elif defined(BY_ORDINAL)
#include <windows.h>
void breakage() { GetTickCount(); }
#elif defined(THREAD_DATA)
#include <windows.h>
extern "C" const IMAGE_TLS_DIRECTORY _tls_used = {};
void breakage() {}
#elif defined(PSEUDO_RELOCATION)
// A DLL's variable taken without dllimport, past its start: the link
// imports it through a pseudo-relocation.
extern "C" int sharedValues[2];
int* volatile where;
void breakage() { where = &sharedValues[1]; }
#elif defined(WIDE_IMPORT)
#include <windows.h>
void breakage() { GetModuleHandleW(nullptr); }
#else
void breakage() {}
#endif
EOF

# A DLL with a variable, for the pseudo-relocation, and a function.
cat >"$WORK/shared.cpp" <<'EOF'
extern "C" __declspec(dllexport) int sharedValues[2];
int sharedValues[2];
extern "C" __declspec(dllexport) int sharedFunction() { return sharedValues[0]; }
EOF
"$cc" -shared -o "$WORK/shared.dll" "$WORK/shared.cpp" -Wl,--out-implib,"$WORK/libshared.a"
# KERNEL32's GetTickCount imported by its number, not its name.
printf 'LIBRARY KERNEL32.dll\nEXPORTS\nGetTickCount@0 @250 NONAME\n' >"$WORK/ordinal.def"
i686-w64-mingw32-dlltool -k -d "$WORK/ordinal.def" -l "$WORK/libordinal.a"

# build NAME [DEFINITION...] [-- LINK OPTION...]: NAME.exe and its stripped
# copy NAME.shipped.exe.
compile=("$cc" -march=i486 -O1 -mwindows)
"${compile[@]}" -c -o "$WORK/program.o" "$WORK/program.cpp"
build() {
  local name=$1 definitions=() options=() program=$WORK/program.o
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do definitions+=("-D$1"); shift; done
  [ $# -gt 0 ] && shift && options=("$@")
  case "${definitions[*]}" in *LOOKUP*) program=$WORK/program.cpp ;; esac
  "${compile[@]}" -nostartfiles -static -Wl,--no-insert-timestamp -Wl,--gc-sections \
    "${definitions[@]}" -o "$WORK/$name.exe" "$program" "$WORK/breakage.cpp" "${options[@]}" \
    "$WORK/libshared.a" &&
    SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip -o "$WORK/$name.shipped.exe" "$WORK/$name.exe"
}
# outcome NAME [SHIPPED] [--installer FILE]...: exe_check's report of NAME,
# against its stripped copy or another file.
outcome() {
  local name=$1 shipped=$WORK/$1.shipped.exe
  shift
  if [ $# -gt 0 ] && [ "$1" != --installer ]; then shipped=$1; shift; fi
  bash "$here/exe_check.sh" "$shipped" "$WORK/$name.exe" "$@" >"$WORK/$name.txt" 2>&1
  sed 's/^/    /' "$WORK/$name.txt"
}
fails_on() {  # fails_on NAME CHECK: the report of NAME says FAIL for CHECK
  grep -q "^FAIL - $2" "$WORK/$1.txt" && ! grep -q '^all checks passed' "$WORK/$1.txt"
}
passes() { grep -q '^all checks passed$' "$WORK/$1.txt"; }
# expect NAME pass|CHECK: what exe_check says of NAME.
expect() {
  if [ "$2" = pass ]; then
    check "$1 passes every check" passes "$1"
  else
    check "$1 fails \"$2\"" fails_on "$1" "$2"
  fi
}

echo "# the plain program"
build plain && outcome plain
expect plain pass

# Instructions, each in its own program: where it is (outside the paths, or
# in one of them), the instruction (AT&T syntax), and which check fails.
outside="only the i486's instructions outside the two conversion paths"
sse2="only the i486's, SSE's and SSE2's in the SSE2 path"
ssse3="only the i486's, SSE's, SSE2's, SSE3's and SSSE3's in the SSSE3 path"
sse2_code='por %xmm1, %xmm0; pand %xmm2, %xmm0; pslldq $2, %xmm1; psrldq $14, %xmm2; movdqu (%eax), %xmm3; movups %xmm3, (%eax); pshufd $0x1b, %xmm0, %xmm1; paddq %xmm1, %xmm0; andps %xmm1, %xmm0; cvtsi2sd %eax, %xmm0; pause'
ssse3_code='pshufb %xmm1, %xmm0; palignr $4, %xmm1, %xmm0; lddqu (%eax), %xmm2; haddps %xmm1, %xmm0; phaddd %xmm1, %xmm0; fisttpl (%esp)'
instructions=(
  "cmov|outside|cmovne %ecx, %eax|$outside"
  "data16-sse|outside|.byte 0x66, 0x66, 0x0f, 0x58, 0xc1|$outside"
  "data16-cmov|outside|.byte 0x66, 0x66, 0x0f, 0x45, 0xc1|$outside"
  "fisttp|outside|fisttpl (%esp)|$outside"
  "popcnt|outside|popcnt %ecx, %eax|$outside"
  "long-nop|outside|nopw 0(%eax, %eax, 1)|$outside"
  "sse2-outside|outside|por %xmm1, %xmm0|$outside"
  # F3 0F BC: objdump reads TZCNT, an i486 runs BSF.
  "rep-bsf|outside|.byte 0xf3, 0x0f, 0xbc, 0xc1|pass"
  # F3 0F BD: LZCNT, where an older processor runs BSR, a different count.
  "lzcnt|outside|.byte 0xf3, 0x0f, 0xbd, 0xc1|$outside"
  "sse2-in-sse2|sse2|$sse2_code|pass"
  "rep-bsf-in-sse2|sse2|.byte 0xf3, 0x0f, 0xbc, 0xc1|pass"
  "avx-in-sse2|sse2|vpor %xmm2, %xmm1, %xmm0|$sse2"
  "avx2-in-sse2|sse2|vpor %ymm2, %ymm1, %ymm0|$sse2"
  "evex-in-sse2|sse2|vpord %zmm2, %zmm1, %zmm0{%k1}|$sse2"
  "pshufb-in-sse2|sse2|pshufb %xmm1, %xmm0|$sse2"
  "sse3-in-sse2|sse2|haddps %xmm1, %xmm0|$sse2"
  "fisttp-in-sse2|sse2|fisttpl (%esp)|$sse2"
  "mmx-in-sse2|sse2|por %mm1, %mm0|$sse2"
  "popcnt-in-sse2|sse2|popcnt %ecx, %eax|$sse2"
  "cmov-in-sse2|sse2|cmovne %ecx, %eax|$sse2"
  "fcomi-in-sse2|sse2|fcomi %st(1), %st|$sse2"
  "fcmov-in-sse2|sse2|fcmovb %st(1), %st|$sse2"
  "long-nop-in-sse2|sse2|nopw 0(%eax, %eax, 1)|$sse2"
  "clflush-in-sse2|sse2|clflush (%eax)|$sse2"
  "ssse3-in-ssse3|ssse3|$sse2_code; $ssse3_code|pass"
  "cmov-in-ssse3|ssse3|cmovne %ecx, %eax|$ssse3"
  "popcnt-in-ssse3|ssse3|popcnt %ecx, %eax|$ssse3"
  "sse41-in-ssse3|ssse3|pmulld %xmm1, %xmm0|$ssse3"
  "avx-in-ssse3|ssse3|vpshufb %xmm2, %xmm1, %xmm0|$ssse3"
  "fcomi-in-ssse3|ssse3|fcomi %st(1), %st|$ssse3"
)
for entry in "${instructions[@]}"; do
  IFS='|' read -r name where instruction outcome_wanted <<<"$entry"
  echo "# $name: $instruction"
  case $where in
    outside) build "$name" "INSTRUCTION=\"$instruction\"" ;;
    sse2) build "$name" PATH=bgrToRgbSse2Blocks "INSTRUCTION=\"$instruction\"" ;;
    ssse3) build "$name" PATH=bgrToRgbSsse3Blocks "INSTRUCTION=\"$instruction\"" ;;
  esac && outcome "$name"
  expect "$name" "$outcome_wanted"
done
check "the SSSE3 case holds pshufb where the check reads it" \
  grep -q 'bgrToRgbSsse3Blocks.*pshufb' <(i686-w64-mingw32-objdump -d -C "$WORK/ssse3-in-ssse3.exe" |
    awk '/^[0-9a-f]+ <.*>:$/ { f = $0 } /\tpshufb/ { print f, $0 }')

echo "# the shipped copy one byte off the build's, stripped"
cp "$WORK/plain.shipped.exe" "$WORK/changed.exe"
# A byte of the DOS stub's message, which nothing else reads.
offset=$(grep -abo 'DOS mode' "$WORK/changed.exe" | head -1 | cut -d: -f1)
printf 'd' | dd of="$WORK/changed.exe" bs=1 seek="$offset" conv=notrunc status=none
outcome plain "$WORK/changed.exe"
expect plain "it is the build's program, stripped"

echo "# shipped unstripped, with its debug information"
build debug -- -g && outcome debug "$WORK/debug.exe"
expect debug "no debug sections (.debug_"

# A program of exactly 48 KiB passes and one 512 bytes more (the file
# alignment) fails: grown by filler data until it reaches the cap.
plain_size=$(stat -c %s "$WORK/plain.shipped.exe")
filler=$((49152 - plain_size - 1024))
size=0
while [ "$size" -lt 49152 ] && [ "$filler" -lt 49152 ]; do
  filler=$((filler + 256))
  build at-cap "FILLER=$filler" && size=$(stat -c %s "$WORK/at-cap.shipped.exe")
done
echo "# $size bytes (filler $filler)"
outcome at-cap
check "the program grown to the cap is 49152 bytes" test "$size" = 49152
expect at-cap pass
build over-cap "FILLER=$((filler + 512))" && outcome over-cap
check "the program 512 bytes more is 49664 bytes" test "$(stat -c %s "$WORK/over-cap.shipped.exe")" = 49664
expect over-cap "at most 48 KiB"

# PE header versions: the fields set, and what the check says.
os_check="the PE header's operating system version"
subsystem_check="the PE header's subsystem version"
versions=(
  "os-5.0|--major-os-version=5,--minor-os-version=0|$os_check"
  "os-4.10|--major-os-version=4,--minor-os-version=10|$os_check"
  "os-3.10|--major-os-version=3,--minor-os-version=10|pass"
  "subsystem-5.1|--major-subsystem-version=5,--minor-subsystem-version=1|$subsystem_check"
  "subsystem-4.1|--major-subsystem-version=4,--minor-subsystem-version=1|$subsystem_check"
  "subsystem-3.10|--major-subsystem-version=3,--minor-subsystem-version=10|pass"
)
for entry in "${versions[@]}"; do
  IFS='|' read -r name fields outcome_wanted <<<"$entry"
  echo "# $name"
  build "$name" -- "-Wl,$fields" && outcome "$name"
  expect "$name" "$outcome_wanted"
done

echo "# an import from a DLL outside the six"
build other-dll OTHER_DLL && outcome other-dll
expect other-dll "only from KERNEL32, USER32, GDI32, OPENGL32, GLU32 and msvcrt (others: shared.dll"

echo "# KERNEL32's GetTickCount imported by ordinal"
build by-ordinal BY_ORDINAL -- "$WORK/libordinal.a" && outcome by-ordinal
check "it is imported by number" grep -q '<none>' <(i686-w64-mingw32-objdump -p "$WORK/by-ordinal.exe")
expect by-ordinal "every import by name (1 by ordinal)"

echo "# GetSystemTimePreciseAsFileTime (Windows 8), which MinGW-w64 declares for every Windows"
build later-import LATER_IMPORT && outcome later-import
expect later-import "every import is on windows_imports.txt (not: GetSystemTimePreciseAsFileTime"
check "where the headers at 0x0400 let it through" grep -q "^ok   - and MinGW-w64's headers" "$WORK/later-import.txt"

# The list itself: one line changed (sed -E), each read against the plain
# program; @ parts the table's fields, as the edits hold bars.
list=$here/windows_imports.txt
line_check="every line of the list names 95 (OSR2) and NT 4.0 or earlier"
lists=(
  "list-98@s/^(KERNEL32.dll +[|] GetProcAddress +[|]) 95 /\1 98 /@$line_check"
  "list-me@s/^(KERNEL32.dll +[|] GetProcAddress +[|]) 95 /\1 ME /@$line_check"
  "list-nt5@s/^(KERNEL32.dll +[|] GetProcAddress +[|][^|]+[|]) NT 3.1 /\1 NT 5.0 /@$line_check"
  "list-2000@s/^(KERNEL32.dll +[|] GetProcAddress +[|][^|]+[|]) NT 3.1 /\1 2000 /@$line_check"
  "list-no-source@s/^(KERNEL32.dll +[|] GetProcAddress +[|][^|]+[|][^|]+[|]).*/\1/@$line_check"
  "list-unused-line@s/^(USER32.dll +[|] ValidateRect +[|]) 95 /\1 98 /@$line_check"
  "list-osr2-nt351@s/^(KERNEL32.dll +[|] GetProcAddress +[|]) 95 +[|] NT 3.1 /\1 95 OSR2 | NT 3.51 /@pass"
  "list-without@/^KERNEL32.dll +[|] GetProcAddress /d@every import is on list-without.list (not: GetProcAddress"
)
for entry in "${lists[@]}"; do
  IFS=@ read -r name edit outcome_wanted <<<"$entry"
  echo "# $name: $edit"
  sed -E "$edit" "$list" >"$WORK/$name.list"
  check "$name changes the list" bash -c '! cmp -s "$0" "$1"' "$list" "$WORK/$name.list"
  cp "$WORK/plain.exe" "$WORK/$name.exe" && cp "$WORK/plain.shipped.exe" "$WORK/$name.shipped.exe"
  VANDREL_IMPORT_LIST=$WORK/$name.list outcome "$name"
  expect "$name" "$outcome_wanted"
done

echo "# GetTickCount64 (Vista), listed as older, which the headers declare only from 0x0600"
build later-header LATER_HEADER && {
  cat "$list" - >"$WORK/later-header.list" <<<'KERNEL32.dll | GetTickCount64 | 95 | NT 4.0 | a line made for the test'
  VANDREL_IMPORT_LIST=$WORK/later-header.list outcome later-header
}
expect later-header "and MinGW-w64's headers declare every import at _WIN32_WINNT 0x0400 (not: GetTickCount64"
check "where the list lets it through" grep -q "^ok   - every import is on" "$WORK/later-header.txt"

echo "# no import at all"
echo 'extern "C" void WinMainCRTStartup() {}' >"$WORK/bare.cpp"
"$cc" -O1 -mwindows -nostdlib -Wl,--no-insert-timestamp -o "$WORK/no-imports.exe" "$WORK/bare.cpp" &&
  SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip -o "$WORK/no-imports.shipped.exe" "$WORK/no-imports.exe" &&
  outcome no-imports
expect no-imports "it imports something"

echo "# IsProcessorFeaturePresent named but not looked up, and another function looked up"
build no-lookup NO_FEATURE_LOOKUP && outcome no-lookup
expect no-lookup "it asks Windows whether SSE state is saved"
build other-lookup OTHER_LOOKUP && outcome other-lookup
expect other-lookup "it asks Windows whether SSE state is saved"

echo "# thread-local data"
build thread-data THREAD_DATA && outcome thread-data
expect thread-data "no thread-local data"

echo "# a pseudo-relocation"
build pseudo-relocation PSEUDO_RELOCATION && outcome pseudo-relocation
expect pseudo-relocation "no pseudo-relocations"

echo "# an installer with a W import, and one without"
build wide WIDE_IMPORT
outcome plain --installer "$WORK/wide.shipped.exe" --installer "$WORK/plain.shipped.exe"
expect plain "wide.shipped.exe imports no W function"
check "the other passes" grep -q "^ok   - plain.shipped.exe imports no W function" "$WORK/plain.txt"

# NSIS installers (ANSI, as the product's) whose pages call plugins: the
# plugin DLLs go inside, compressed, and are read out of it.
# nsis NAME COMPRESSOR CALL...: NAME.exe, an installer that makes the calls.
nsis() {
  local name=$1 compressor=$2
  shift 2
  {
    printf 'Unicode false\nSetCompressor %s\nOutFile "%s"\nName test\nRequestExecutionLevel user\n' \
      "$compressor" "$WORK/$name.exe"
    printf 'Section\n'
    printf '  %s\n' "$@"
    printf 'SectionEnd\n'
  } >"$WORK/$name.nsi"
  makensis -V1 "$WORK/$name.nsi"
}
installers=(
  # InstallOptions and System import msvcrt.dll, and no W function.
  "nsis-plain|lzma|pass"
  # The ANSI NSISdl imports CreateSemaphoreW and GetModuleHandleW.
  "nsis-nsisdl|lzma|nsis-nsisdl.exe: NSISdl.dll imports no W function"
  # One stream for everything, which the check does not read: it says so.
  "nsis-solid|/SOLID lzma|nsis-solid.exe: what it carries can be read"
)
for entry in "${installers[@]}"; do
  IFS='|' read -r name compressor outcome_wanted <<<"$entry"
  echo "# an installer, $name"
  calls=('InstallOptions::dialog "x.ini"' "System::Call 'kernel32::GetTickCount() i .r0'")
  [ "$name" = nsis-nsisdl ] && calls+=('NSISdl::download "http://localhost/x" "$TEMP\x"')
  nsis "$name" "$compressor" "${calls[@]}" && outcome plain --installer "$WORK/$name.exe"
  cp "$WORK/plain.txt" "$WORK/$name.txt"
  expect "$name" "$outcome_wanted"
done
check "the plain installer's two plugins are read, System's DLLs shown" \
  grep -q "nsis-plain.exe carries System.dll, importing from KERNEL32.dll msvcrt.dll" "$WORK/nsis-plain.txt"
check "and InstallOptions" grep -q "^ok   - nsis-plain.exe: InstallOptions.dll imports no W function" "$WORK/nsis-plain.txt"

report
