#!/usr/bin/env bash
# What a shipped Vandrel.exe asks of Windows and of the processor, read from
# the file and from the build's unstripped copy of it, without running it:
#   - it is the build's program, stripped: no symbols, no debug sections;
#     the 32-bit program at most 48 KiB;
#   - its PE header asks for no Windows after XP (5.1; 5.2, XP x64, for the
#     64-bit build);
#   - it imports by name from KERNEL32, USER32, GDI32, OPENGL32, GLU32 and
#     msvcrt only, and only what MinGW-w64's own headers declare for that
#     Windows: a C file naming every import compiles with _WIN32_WINNT at the
#     floor (and msvcrt at XP's version, 7.0);
#   - 32-bit: in the build's code, MMX and SSE registers and P6 instructions
#     (CMOV, FCOMI, long NOPs) appear only in the two conversion paths that
#     are chosen when the processor has SSE2 or SSSE3; the rest runs on a
#     Pentium.
# Whether Windows then loads and runs it only a real Windows shows.
#   exe_check.sh SHIPPED_EXE BUILD_EXE
set -uo pipefail
shipped=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
WORK=$work . "$(dirname "$0")/checks.sh"

case "$(LC_ALL=C objdump -f "$build" 2>/dev/null | sed -n 's/.*file format //p')" in
  pei-i386) triple=i686-w64-mingw32 floor=0x0501 floor_name="Windows XP (5.1)" bits=32 ;;
  pei-x86-64) triple=x86_64-w64-mingw32 floor=0x0502 floor_name="Windows XP x64 (5.2)" bits=64 ;;
  *) echo "FAIL - $build is no Windows program of the two builds"; exit 1 ;;
esac
objdump=$triple-objdump
echo "# $(basename "$shipped"), $bits-bit, against $floor_name"

# The build's program stripped as the packages strip it (cmake/Packaging.cmake).
SOURCE_DATE_EPOCH=0 "$triple-strip" -o "$work/stripped.exe" "$build"
check "it is the build's program, stripped" cmp -s "$shipped" "$work/stripped.exe"
debug=$("$objdump" -h "$shipped" | awk '$2 ~ /^\.debug/ { print $2 }' | tr '\n' ' ')
check "no debug sections (${debug:-none})" test -z "$debug"
size=$(stat -c %s "$shipped")
echo "    size: $size bytes"
if [ $bits = 32 ]; then
  check "at most 48 KiB (49152 bytes)" test "$size" -le 49152
fi

"$objdump" -p "$shipped" >"$work/headers.txt"
version() { awk -v field="$1" '$1 == field { print $2 }' "$work/headers.txt"; }
floor_major=$((floor >> 8)) floor_minor=$((floor & 0xFF))
not_after_floor() {  # not_after_floor MAJOR MINOR
  [ -n "$1" ] && [ -n "$2" ] && { [ "$1" -lt $floor_major ] || { [ "$1" -eq $floor_major ] && [ "$2" -le $floor_minor ]; }; }
}
os="$(version MajorOSystemVersion) $(version MinorOSystemVersion)"
subsystem="$(version MajorSubsystemVersion) $(version MinorSubsystemVersion)"
check "the PE header's operating system version ${os/ /.} is not after $floor_name" not_after_floor $os
check "the PE header's subsystem version ${subsystem/ /.} is not after $floor_name" not_after_floor $subsystem

# The import table: "DLL Name: X", a heading, one line per import ("<none>"
# for one by ordinal), an empty line.
awk '/^\tDLL Name:/ { dll = $3; next }
     dll == "" || /^\tvma:/ { next }
     /^$/ { dll = ""; next }
     { print dll, $NF }' "$work/headers.txt" >"$work/imports.txt"
count=$(wc -l <"$work/imports.txt")
dlls=$(cut -d' ' -f1 "$work/imports.txt" | sort -fu | tr '\n' ' ')
echo "    imports: $count functions from $dlls"
check "it imports something" test "$count" -gt 0
others=$(cut -d' ' -f1 "$work/imports.txt" | sort -fu \
  | grep -viE '^(kernel32|user32|gdi32|opengl32|glu32|msvcrt)\.dll$' | tr '\n' ' ')
check "only from KERNEL32, USER32, GDI32, OPENGL32, GLU32 and msvcrt (others: ${others:-none})" test -z "$others"
ordinals=$(awk '$2 == "<none>"' "$work/imports.txt" | wc -l)
check "every import by name ($ordinals by ordinal)" test "$ordinals" = 0

{
  printf '#define WINVER %s\n#define _WIN32_WINNT %s\n#define __MSVCRT_VERSION__ 0x0700\n' $floor $floor
  printf '#include <%s>\n' windows.h GL/gl.h GL/glu.h ctype.h errno.h float.h io.h locale.h malloc.h math.h process.h \
    setjmp.h signal.h stdio.h stdlib.h string.h time.h wchar.h
  # MinGW-w64's start-up code (in programs that link it) calls into msvcrt
  # where no public header declares; msvcrt.dll has had these since Windows
  # 95 and NT 4.
  printf 'extern int __getmainargs(), __set_app_type(), _amsg_exit(), _initterm(), __initenv, _commode, *__p__commode();\n'
  echo 'void referenceEveryImport(void)'
  echo '{'
  echo '    const volatile void* p;'
  awk '$2 != "<none>" { printf "    p = (const void*)&%s;\n", $2 }' "$work/imports.txt"
  echo '    (void)p;'
  echo '}'
} >"$work/imports.c"
LC_ALL=C "$triple-gcc" -fsyntax-only -Werror "$work/imports.c" >"$work/compile.txt" 2>&1
compiled=$?
missing=$(grep -o "'[A-Za-z_][A-Za-z0-9_]*' undeclared" "$work/compile.txt" | cut -d"'" -f2 | sort -u | tr '\n' ' ')
check "every import is declared for $floor_name (not: ${missing:-none})" test $compiled = 0
if [ $compiled != 0 ] && [ -z "$missing" ]; then sed 's/^/    /' "$work/compile.txt" | head -20; fi

if [ $bits = 32 ]; then
  # Each line: function, mnemonic, operands, for the build's whole code.
  LC_ALL=C "$objdump" -d -C --no-show-raw-insn "$build" | awk -F'\t' '
    /^[0-9a-f]+ <.*>:$/ { sub(/^[0-9a-f]+ </, ""); sub(/>:$/, ""); function_name = $0; next }
    NF >= 2 && $1 ~ /^ *[0-9a-f]+:$/ { split($2, part, " "); print function_name "\t" part[1] "\t" $2 }' \
    >"$work/code.txt"
  dispatched='bgrToRgbSse2Blocks\(|bgrToRgbSsse3Blocks\('
  awk -F'\t' -v dispatched="$dispatched" '
    $1 !~ dispatched && ($3 ~ /%[xyz]?mm[0-9]/ || $2 ~ /^(ld|st)mxcsr$|^fx(save|rstor)|^emms$|^[slm]fence$|^prefetch|^movnti$|^clflush|^maskmovq$/) { print $1 }' \
    "$work/code.txt" | sort | uniq -c >"$work/simd.txt"
  awk -F'\t' -v dispatched="$dispatched" '
    $1 !~ dispatched && $2 ~ /^(cmov|fcmov|fu?comi(p)?$|nop[wl]$)/ { print $1 }' \
    "$work/code.txt" | sort | uniq -c >"$work/p6.txt"
  sed 's/^/    SSE or MMX: /' "$work/simd.txt"
  sed 's/^/    P6: /' "$work/p6.txt"
  check "the code holds instructions ($(wc -l <"$work/code.txt") lines)" test -s "$work/code.txt"
  check "SSE and MMX registers only in the dispatched conversion paths" test ! -s "$work/simd.txt"
  check "P6 instructions only there too" test ! -s "$work/p6.txt"
fi

report
