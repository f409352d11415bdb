#!/usr/bin/env bash
# What a shipped Vandrel.exe asks of Windows and of the processor, read from
# the file and from the build's unstripped copy of it, without running it:
#   - it is the build's program, stripped: no symbols, no debug sections;
#     the 32-bit program at most 48 KiB;
#   - its PE header asks for no Windows after 4.0 (Windows 95 and NT 4.0;
#     5.2, XP x64, for the 64-bit build);
#   - it imports by name from KERNEL32, USER32, GDI32, OPENGL32, GLU32 and
#     msvcrt only, and only what windows_imports.txt lists beside this file,
#     whose lines name no Windows after 95 OSR2 and NT 4.0; as a second
#     opinion, MinGW-w64's own headers declare every import at that floor
#     (a C file naming each compiles with _WIN32_WINNT 0x0400, or 0x0502);
#   - it has no thread-local data and no pseudo-relocations, which its own
#     entry (win32/startup.cpp) would not set up; that entry runs the static
#     constructors;
#   - it asks Windows whether the system saves the SSE registers
#     (IsProcessorFeaturePresent, looked up by GetProcAddress) before SSE is
#     used;
#   - 32-bit: the build's code holds only the i486's instructions, prefixes
#     read apart from what they prefix; CPUID and XGETBV only in libgcc's
#     processor probe, which asks for CPUID first (an early i486 has none)
#     and for XGETBV when CPUID says the system has it. The two conversion
#     paths, chosen when Windows and the processor have SSE2 or SSSE3, may
#     add that level on XMM registers and nothing beyond it: the SSE2 path
#     SSE and SSE2, the SSSE3 path SSE3 and SSSE3 too.
# With --installer FILE (given again for each installer or uninstaller): its
# imports too; a 32-bit one imports no W (Unicode) function, which Windows
# 95, 98 and ME only stub, and neither do the programs it carries and runs
# (NSIS's plugin DLLs; read out of the installer, each one's DLLs shown).
# Whether Windows then loads and runs it only a real Windows shows.
#   exe_check.sh SHIPPED_EXE BUILD_EXE [--installer FILE]...
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
shipped=$1
build=$2
shift 2
installers=()
while [ $# -gt 0 ]; do
  case $1 in
    --installer) installers+=("$2"); shift 2 ;;
    *) echo "usage: exe_check.sh SHIPPED_EXE BUILD_EXE [--installer FILE]..." >&2; exit 2 ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "${work:?}"' EXIT
WORK=$work . "$here/checks.sh"
listed=${VANDREL_IMPORT_LIST:-$here/windows_imports.txt}

# dword FILE OFFSET: the unsigned 32-bit little-endian number there.
dword() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
# pe_format FILE: pei-i386 or pei-x86-64, as objdump names them, from the PE
# signature and machine field; nothing for any other file. Read here: not
# every machine's own objdump knows PE (the emulated i386 system's has none).
pe_format() {
  [ "$(od -An -tx1 -N2 "$1" 2>/dev/null | tr -d ' ')" = 4d5a ] || return 0
  case $(od -An -tx1 -j "$(dword "$1" 60)" -N6 "$1" | tr -d ' ') in
    504500004c01) echo pei-i386 ;;
    504500006486) echo pei-x86-64 ;;
  esac
}

case "$(pe_format "$build")" in
  pei-i386) triple=i686-w64-mingw32 floor=0x0400 floor_name="Windows 95 and NT 4.0 (4.0)" bits=32 ;;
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

# imports_of PE: "DLL function" a line, from the import table ("DLL Name: X",
# a heading, one line per import ("<none>" for one by ordinal), an empty line).
imports_of() {
  "$objdump" -p "$1" | awk '/^\tDLL Name:/ { dll = $3; next }
    dll == "" || /^\tvma:/ { next }
    /^$/ { dll = ""; next }
    { print dll, $NF }'
}
imports_of "$shipped" >"$work/imports.txt"
count=$(wc -l <"$work/imports.txt")
dlls=$(cut -d' ' -f1 "$work/imports.txt" | sort -fu | tr '\n' ' ')
echo "    imports: $count functions from $dlls"
check "it imports something" test "$count" -gt 0
others=$(cut -d' ' -f1 "$work/imports.txt" | sort -fu \
  | grep -viE '^(kernel32|user32|gdi32|opengl32|glu32|msvcrt)\.dll$' | tr '\n' ' ')
check "only from KERNEL32, USER32, GDI32, OPENGL32, GLU32 and msvcrt (others: ${others:-none})" test -z "$others"
ordinals=$(awk '$2 == "<none>"' "$work/imports.txt" | wc -l)
check "every import by name ($ordinals by ordinal)" test "$ordinals" = 0

# The list: "dll | function | 95 line | NT line | where", # for comments.
awk -F' *[|] *' -v OFS='\t' '!/^#/ && NF >= 5 { print tolower($1), $2, $3, $4, $5 }' "$listed" >"$work/listed.tsv"
unlisted=$(awk -F'\t' 'NR == FNR { seen[$1 " " $2] = 1; next }
                        { split($0, f, " ") } !((tolower(f[1]) " " f[2]) in seen) { print f[2] }' \
             "$work/listed.tsv" "$work/imports.txt" | tr '\n' ' ')
check "every import is on $(basename "$listed") (not: ${unlisted:-none})" test -z "$unlisted"
# A listed line that names a later Windows, or none, or no source.
late=$(awk -F'\t' '$3 !~ /^95( OSR2)?$/ || $4 !~ /^NT (3\.1|3\.5|3\.51|4\.0)$/ || $5 == "" { print $2 }' \
         "$work/listed.tsv" | tr '\n' ' ')
check "every line of the list names 95 (OSR2) and NT 4.0 or earlier, and where that was read (not: ${late:-none})" \
  test -z "$late"

{
  printf '#define WINVER %s\n#define _WIN32_WINNT %s\n#define __MSVCRT_VERSION__ 0x0400\n' $floor $floor
  printf '#include <%s>\n' windows.h GL/gl.h GL/glu.h ctype.h errno.h float.h io.h locale.h malloc.h math.h process.h \
    setjmp.h signal.h stdio.h stdlib.h string.h time.h wchar.h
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
check "and MinGW-w64's headers declare every import at _WIN32_WINNT $floor (not: ${missing:-none})" test $compiled = 0
if [ $compiled != 0 ] && [ -z "$missing" ]; then sed 's/^/    /' "$work/compile.txt" | head -20; fi

# The data directory's entry 9, "Thread Storage Directory": address and size.
tls=$(awk '$1 == "Entry" && $2 == "9" && ($3 !~ /^0+$/ || $4 !~ /^0+$/) { print $3, $4 }' "$work/headers.txt")
check "no thread-local data (TLS directory: ${tls:-none})" test -z "$tls"
"$triple-nm" "$build" >"$work/symbols.txt"
pseudo_relocs=$(awk '$3 == "__RUNTIME_PSEUDO_RELOC_LIST__" { start = $1 } $3 == "__RUNTIME_PSEUDO_RELOC_LIST_END__" { end = $1 }
                     END { if (start == "" || end == "") print "list not found"; else if (start != end) print start "-" end }' \
                  "$work/symbols.txt")
check "no pseudo-relocations (${pseudo_relocs:-none})" test -z "$pseudo_relocs"
check "it asks Windows whether SSE state is saved before SSE is used" \
  bash -c 'grep -q "^KERNEL32.dll GetProcAddress$" "$0" && grep -qa IsProcessorFeaturePresent "$1"' \
  "$work/imports.txt" "$shipped"

if [ $bits = 32 ]; then
  # Each line: function, instruction (prefixes, mnemonic, operands), for the
  # build's whole code, in Intel syntax (bare mnemonics).
  LC_ALL=C "$objdump" -d -C -M intel --no-show-raw-insn "$build" | awk -F'\t' '
    /^[0-9a-f]+ <.*>:$/ { sub(/^[0-9a-f]+ </, ""); sub(/>:$/, ""); function_name = $0; next }
    NF >= 2 && $1 ~ /^ *[0-9a-f]+:$/ { print function_name "\t" $2 }' >"$work/code.txt"
  # The i486's instruction set: the 80386's (system instructions included)
  # and the x87's, with the i486's BSWAP, CMPXCHG, XADD, INVD, WBINVD and
  # INVLPG. Not the Pentium's (CPUID, CMPXCHG8B, RDTSC, ...), nor any later
  # one (CMOV, FCOMI, FISTTP, POPCNT, LZCNT, MOVBE, CRC32, long NOPs, MMX, SSE).
  i486='aaa aad aam aas adc add and arpl bound bsf bsr bt btc btr bts call cbw cdq clc cld cli clts cmc cmp
    cmps cmpsb cmpsw cwd cwde daa das dec div enter hlt idiv imul in inc ins insb insw insd int int3 into iret iretd
    ja jae jb jbe jc jcxz je jecxz jg jge jl jle jmp jna jnae jnb jnbe jnc jne jng jnge jnl jnle jno jnp jns jnz jo
    jp jpe jpo js jz lahf lar lds lea leave les lfs lgdt lgs lidt lldt lmsw lods lodsb lodsw lodsd loop loope loopne
    loopnz loopz lsl lss ltr mov movs movsb movsw movsx movzx mul neg nop not or out outs outsb outsw outsd pop popa
    popad popf popfd push pusha pushad pushf pushfd rcl rcr ret retf rol ror sahf sal sar sbb scas scasb scasw scasd
    seta setae setb setbe setc sete setg setge setl setle setna setnae setnb setnbe setnc setne setng setnge setnl
    setnle setno setnp setns setnz seto setp setpe setpo sets setz sgdt shl shld shr shrd sidt sldt smsw stc std sti
    stos stosb stosw stosd str sub test verr verw wait xchg xlat xlatb xor
    bswap cmpxchg xadd invd wbinvd invlpg
    f2xm1 fabs fadd faddp fbld fbstp fchs fclex fcom fcomp fcompp fcos fdecstp fdiv fdivp fdivr fdivrp ffree fiadd
    ficom ficomp fidiv fidivr fild fimul fincstp finit fist fistp fisub fisubr fld fld1 fldcw fldenv fldl2e fldl2t
    fldlg2 fldln2 fldpi fldz fmul fmulp fnclex fninit fnop fnsave fnstcw fnstenv fnstsw fpatan fprem fprem1 fptan
    frndint frstor fsave fscale fsin fsincos fsqrt fst fstcw fstenv fstp fstsw fsub fsubp fsubr fsubrp ftst fucom
    fucomp fucompp fwait fxam fxch fxtract fyl2x fyl2xp1'
  # What each conversion path may use besides: the SSE2 one the SSE and SSE2
  # sets (Pentium 4, Athlon 64), the SSSE3 one SSE3 and SSSE3 as well (Core 2),
  # all on XMM registers; no MMX register (it would need EMMS before the
  # x87 is used again), no VEX or EVEX form (the v-prefixed mnemonics), and
  # nothing of another feature (POPCNT, CMOV, FCOMI, MONITOR, CLFLUSH, ...).
  sse='addps addss andnps andps cmpps cmpss cmpeqps cmpltps cmpleps cmpunordps cmpneqps cmpnltps cmpnleps cmpordps
    cmpeqss cmpltss cmpless cmpunordss cmpneqss cmpnltss cmpnless cmpordss comiss cvtsi2ss cvtss2si cvttss2si divps
    divss ldmxcsr maxps maxss minps minss movaps movhlps movhps movlhps movlps movmskps movntps movss movups mulps mulss
    orps rcpps rcpss rsqrtps rsqrtss shufps sqrtps sqrtss stmxcsr subps subss ucomiss unpckhps unpcklps xorps
    pavgb pavgw pextrw pinsrw pmaxsw pmaxub pminsw pminub pmovmskb pmulhuw psadbw
    prefetchnta prefetcht0 prefetcht1 prefetcht2 sfence'
  sse2='addpd addsd andnpd andpd cmppd cmpsd cmpeqpd cmpltpd cmplepd cmpunordpd cmpneqpd cmpnltpd cmpnlepd cmpordpd
    cmpeqsd cmpltsd cmplesd cmpunordsd cmpneqsd cmpnltsd cmpnlesd cmpordsd comisd cvtdq2pd cvtdq2ps cvtpd2dq cvtpd2ps
    cvtps2dq cvtps2pd cvtsd2si cvtsd2ss cvtsi2sd cvtss2sd cvttpd2dq cvttps2dq cvttsd2si divpd divsd maxpd maxsd minpd
    minsd movapd movhpd movlpd movmskpd movsd movupd mulpd mulsd orpd shufpd sqrtpd sqrtsd subpd subsd ucomisd
    unpckhpd unpcklpd xorpd
    movd movq movdqa movdqu maskmovdqu movntdq movntpd movnti lfence mfence pause
    packssdw packsswb packuswb paddb paddw paddd paddq paddsb paddsw paddusb paddusw pand pandn por pxor
    pcmpeqb pcmpeqw pcmpeqd pcmpgtb pcmpgtw pcmpgtd pmaddwd pmulhw pmullw pmuludq pshufd pshufhw pshuflw
    psllw pslld psllq pslldq psrlw psrld psrlq psrldq psraw psrad psubb psubw psubd psubq psubsb psubsw psubusb
    psubusw punpckhbw punpckhwd punpckhdq punpckhqdq punpcklbw punpcklwd punpckldq punpcklqdq'
  ssse3='addsubpd addsubps haddpd haddps hsubpd hsubps lddqu movddup movshdup movsldup fisttp
    pabsb pabsw pabsd palignr phaddw phaddd phaddsw phsubw phsubd phsubsw pmaddubsw pmulhrsw pshufb
    psignb psignw psignd'
  prefixes='lock rep repz repnz repe repne data16 data32 addr16 addr32 cs ds es fs gs ss bnd notrack'
  # Each line of the code, by where it is: the two conversion paths; the
  # constructor lists the link puts in the code section (data, not
  # instructions, skipped); and the rest.
  awk -F'\t' -v i486="$i486" -v sse="$sse $sse2" -v ssse3="$ssse3" -v prefixes="$prefixes" -v work="$work" '
    function set(names, into,    a, n, i) {
      n = split(names, a, /[ \n]+/); for (i = 1; i <= n; i++) if (a[i] != "") into[a[i]] = 1
    }
    BEGIN { set(i486, base); set(sse, sse2set); set(ssse3, ssse3set); set(prefixes, prefix) }
    $1 ~ /^_?_[CD]TOR_LIST__$/ { next }
    {
      where = $1 ~ /bgrToRgbSse2Blocks\(/ ? "sse2" : $1 ~ /bgrToRgbSsse3Blocks\(/ ? "ssse3" : "i486"
      # F3 0F BC, which objdump reads as TZCNT, is REP BSF to every processor
      # before BMI1, and the same for a source that is not zero (GCC writes
      # it so for a count it knows is not zero). Read as what an i486 runs.
      code = $2; sub(/^tzcnt /, "rep bsf ", code); gsub(/ tzcnt /, " rep bsf ", code)
      n = split(code, word, " ")
      for (i = 1; i <= n && (word[i] in prefix); i++) {}
      m = i <= n ? word[i] : "(a prefix alone)"
      operands = code; sub(/<.*/, "", operands)
      known = (m in base) && !(m == "nop" && i < n)
      if (where != "i486") known = known || (m in sse2set) || (where == "ssse3" && (m in ssse3set))
      # Outside the paths no vector register at all; in them no MMX one
      # (YMM, ZMM and mask registers come only with the VEX and EVEX forms,
      # whose v-mnemonics no set holds).
      registers = where == "i486" ? "[xyz]?mm[0-9]" : "mm[0-9]"
      allowed_here = known && operands !~ ("(^|[^a-z0-9_])" registers)
      if ((m == "cpuid" || m == "xgetbv") && where == "i486" && $1 ~ /^(__cpu_indicator_init|\.text\.startup)$/)
        allowed_here = 1
      if (!allowed_here) print $1 ": " $2 >(work "/outside-" where ".txt")
    }' "$work/code.txt"
  for where in i486 sse2 ssse3; do
    touch "$work/outside-$where.txt"
    sort "$work/outside-$where.txt" | uniq -c | sed "s/^ */    not allowed ($where): /" | head -40
  done
  check "the code holds instructions ($(wc -l <"$work/code.txt") lines)" test -s "$work/code.txt"
  check "only the i486's instructions outside the two conversion paths" test ! -s "$work/outside-i486.txt"
  check "only the i486's, SSE's and SSE2's in the SSE2 path (bgrToRgbSse2Blocks)" test ! -s "$work/outside-sse2.txt"
  check "only the i486's, SSE's, SSE2's, SSE3's and SSSE3's in the SSSE3 path (bgrToRgbSsse3Blocks)" \
    test ! -s "$work/outside-ssse3.txt"
fi

# bytes FILE OFFSET COUNT: those bytes of the file.
bytes() { dd if="$1" iflag=skip_bytes,count_bytes skip="$2" count="$3" bs=64K status=none; }
# carried_programs INSTALLER DIR: the programs an NSIS installer carries to
# run on the user's machine (its plugin DLLs, the program it installs), each
# written to DIR. The data behind the installer's own code is a header of 28
# bytes (flags, 0xDEADBEEF, "NullsoftInst", two lengths), then blocks, each
# a length (the top bit set for a compressed one) and its bytes, compressed
# by LZMA one by one as CPack has NSIS do it: a byte of lc, lp and pb, the
# dictionary's size, the raw stream (xz decodes it, from xz-utils, which
# scripts/install-deps.sh installs). Fails (1) when it finds no NSIS data
# (an installer of another kind) or a block it cannot read (2: another
# compression, as NSIS's /SOLID).
carried_programs() {
  local file=$1 dir=$2 at total end n size props i=0
  at=$(LC_ALL=C grep -abo NullsoftInst "$file" | head -1 | cut -d: -f1)
  [ -n "$at" ] && at=$((at - 8)) && [ "$(dword "$file" $((at + 4)))" = 3735928559 ] || return 1
  total=$(dword "$file" $((at + 24)))
  at=$((at + 28)) end=$((at - 28 + total))
  mkdir -p "$dir"
  while [ $((at + 4)) -le "$end" ]; do
    n=$(dword "$file" "$at")
    size=$((n & 0x7FFFFFFF))
    [ "$size" -gt 0 ] && [ $((at + 4 + size)) -le "$end" ] || break
    if [ $((n >> 31)) = 1 ]; then
      props=$(od -An -tu1 -j $((at + 4)) -N1 "$file" | tr -d ' ')
      [ "$props" -lt 225 ] || return 2
      bytes "$file" $((at + 9)) $((size - 5)) |
        xz -dc --format=raw --lzma1=dict="$(dword "$file" $((at + 5)))",lc=$((props % 9)),lp=$((props / 9 % 5)),pb=$((props / 45)) \
        >"$dir/block" 2>/dev/null || return 2
    else
      bytes "$file" $((at + 4)) "$size" >"$dir/block"
    fi
    [ "$(od -An -tx1 -N2 "$dir/block" | tr -d ' ')" = 4d5a ] && mv "$dir/block" "$dir/$i.exe" && i=$((i + 1))
    at=$((at + 4 + size))
  done
  rm -f "$dir/block"
}

for installer in "${installers[@]}"; do
  name=$(basename "$installer")
  imports_of "$installer" >"$work/installer.txt"
  echo "    $name: $(wc -l <"$work/installer.txt") imports"
  if [ "$(pe_format "$installer")" = pei-i386 ]; then
    wide=$(awk '$2 ~ /W$/ { print $2 }' "$work/installer.txt" | tr '\n' ' ')
    check "$name imports no W function (${wide:-none})" test -s "$work/installer.txt" -a -z "$wide"
    # What it carries runs on the same Windows: NSIS loads a plugin DLL
    # when a page or step calls it.
    carried=$work/carried/$name
    carried_programs "$installer" "$carried"
    case $? in
      1) echo "    $name: no NSIS data found; only its own imports read"; continue ;;
      2) check "$name: what it carries can be read (LZMA, file by file)" false; continue ;;
    esac
    # Every installer made here carries at least the program it installs.
    carried_count=$(find "$carried" -type f -name '*.exe' | wc -l)
    check "$name: the programs it carries are found ($carried_count)" test "$carried_count" -gt 0
    for program in "$carried"/*.exe; do
      [ -e "$program" ] || continue
      # A DLL by the name its export table gives; the installed program by
      # its place among the blocks.
      what=$(i686-w64-mingw32-objdump -p "$program" | awk '$1 == "Name" && NF == 3 { print $3; exit }')
      what=${what:-"the program it installs ($(basename "$program"))"}
      imports_of "$program" >"$work/carried.txt"
      wide=$(awk '$2 ~ /W$/ { print $2 }' "$work/carried.txt" | tr '\n' ' ')
      echo "    $name carries $what, importing from $(cut -d' ' -f1 "$work/carried.txt" | sort -fu | tr '\n' ' ')"
      check "$name: $what imports no W function (${wide:-none})" test -z "$wide"
    done
  else
    # NSIS builds 64-bit installers in Unicode only; every 64-bit Windows is
    # an NT.
    echo "    $name: a 64-bit installer; its W functions are every 64-bit Windows's"
  fi
done

report
