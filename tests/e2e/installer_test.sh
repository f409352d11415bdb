#!/usr/bin/env bash
# The installer as a user meets it, in a Wine prefix of its own so that what
# it changes is seen against a fresh system. Silent installs, into Program
# Files by default and into a chosen folder with /D=, put the program, its
# pictures, the README and the icon there with an uninstaller, a Start-menu
# shortcut that starts the program in that folder, and an Add/Remove
# Programs entry. The program started through the shortcut shows the
# textured frame and ends with exit code 0 through File > Exit. The silent
# uninstall takes all of that away and leaves everything else as it was.
# Expects also: INSTALLER, VANDREL_VERSION.
set -uo pipefail
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)

wineserver=/usr/lib/wine/wineserver64
[ -x $wineserver ] || wineserver=wineserver
export WINEPREFIX=${WORK:?}/prefix
# No desktop menu entries outside the prefix for the shortcuts made here.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"
# The prefix (some 700 MB) is kept for a look only when a check failed.
trap '$wineserver -k >/dev/null 2>&1; [ "$failures" != 0 ] || rm -rf "${WINEPREFIX:?}"' EXIT

windows_path() { printf 'Z:%s' "$(tr / '\\' <<<"$1")"; }

# snapshot NAME: the prefix's files (the users' Temp folders aside) and the
# Software keys of its two registry hives (Wine's own state aside), as text.
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path './users/*' -name Temp -prune -o -print | sort) >"$WORK/$1.files"
  for hive in HKLM HKCU; do
    "$VANDREL_WINE" reg export "$hive\Software" "$(windows_path "$WORK/$1.$hive.reg")" /y >/dev/null 2>&1
    iconv -f UTF-16 -t UTF-8 "$WORK/$1.$hive.reg" | tr -d '\r' \
      | awk -v RS= -v ORS='\n\n' '!/^\[HKEY_[A-Z_]+\\Software\\Wine[]\\]/' >"$WORK/$1.$hive.txt"
  done
}
# An NSIS uninstaller runs from a copy of itself in Temp and returns at
# once; wait_uninstall waits (at most 60 s) for every such copy to end. The
# user's Temp is users/NAME/Temp under Wine 8 and users/NAME/AppData/Local/Temp
# under Wine 10: any Temp folder under users is looked in.
wait_uninstall() {
  local names
  names=$(find "$WINEPREFIX"/drive_c/users -path '*/Temp/~nsu*.tmp/*.exe' -printf '%f\n' | sort -u)
  [ -n "$names" ] || return 1
  for _ in $(seq 300); do
    local running=0 name
    for name in $names; do
      [ "$(ask running "$name")" = "running 0" ] || running=1
    done
    [ $running = 0 ] && return 0
    sleep 0.2
  done
  return 1
}
arp_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vandrel'
# arp NAME: one value of the Add/Remove Programs entry.
arp() {
  "$VANDREL_WINE" reg query "$arp_key" /v "$1" 2>/dev/null | tr -d '\r' \
    | awk -v name="$1" '$1 == name { sub(/^ *[^ ]+ +REG_SZ +/, ""); print }'
}
# carries_icon EXE: every picture of vandrel.ico is among the EXE's bytes.
carries_icon() {
  perl -e '
    open(my $f, "<:raw", $ARGV[0]) or die; my $ico = do { local $/; <$f> };
    open(my $g, "<:raw", $ARGV[1]) or die; my $exe = do { local $/; <$g> };
    my $count = unpack("v", substr($ico, 4, 2));
    for my $i (0 .. $count - 1) {
      my ($size, $offset) = unpack("V2", substr($ico, 6 + 16 * $i + 8, 8));
      exit 1 if index($exe, substr($ico, $offset, $size)) < 0;
    }
    exit($count ? 0 : 1);' "$ICON" "$1"
}

if [ "${VANDREL_WINEARCH:-}" = win64 ]; then
  echo "note: the 64-bit build's installer, $(basename "$INSTALLER"), in a fresh 64-bit prefix"
else
  echo "note: the installer $(basename "$INSTALLER") in a fresh ${VANDREL_WINEARCH:-win32} prefix"
fi
rm -rf "${WINEPREFIX:?}"
"$VANDREL_WINE" wineboot -i >/dev/null 2>&1 </dev/null
$wineserver -w
# As in scripts/with-wine.sh: one server for the run, and Wine's own
# background processes started with their output going nowhere.
$wineserver -p >/dev/null 2>&1
"$VANDREL_WINE" wineboot >/dev/null 2>&1 </dev/null
# The inspector's first look at the display also sets up Wine's own display
# keys, which are no part of the comparison.
start_inspector
ask count Vandrel >/dev/null
snapshot before
check "SHA256SUMS beside the packages lists the installer and the zip, and both match" \
  bash -c 'cd "$(dirname "$INSTALLER")" && grep -q "  $(basename "$INSTALLER")\$" SHA256SUMS \
           && grep -q "  $(basename "$INSTALLER" .exe).zip\$" SHA256SUMS && sha256sum --quiet -c SHA256SUMS'

echo "# silent install into the default folder"
default_dir="$WINEPREFIX/drive_c/Program Files/Vandrel"
"$VANDREL_WINE" "$INSTALLER" /S
check "without /D= it installs into Program Files\\Vandrel" test -f "$default_dir/Vandrel.exe"
"$VANDREL_WINE" "$default_dir/Uninstall.exe" /S
check "its silent uninstall ends" wait_uninstall
check "and removes that folder" test ! -e "$default_dir"

echo "# silent install into a chosen folder"
target=${WORK:?}/chosen\ folder/Vandrel
rm -rf "${WORK:?}/chosen folder" && mkdir -p "$WORK/chosen folder"
win_target=$(windows_path "$target")
# NSIS takes the rest of the command line after /D= as the folder, without
# quotes, while Wine quotes an argument that holds a space: the folder goes
# in word by word, so Wine joins the words with plain spaces.
read -ra folder_words <<<"/D=$win_target"
"$VANDREL_WINE" "$INSTALLER" /S "${folder_words[@]}"
rc=$?
check "the installer exits with code 0 (got $rc)" test $rc = 0
check "the folder holds the program, its pictures, the README, the licence, the icon and the uninstaller" \
  test "$(ls "$target" | sort | tr '\n' ' ')" = "LICENSE.txt README.txt Uninstall.exe Vandrel.exe grass.bmp rock.bmp sky.bmp vandrel.ico water.bmp "
bash "$here/exe_check.sh" "$target/Vandrel.exe" "$VANDREL_EXE" --installer "$INSTALLER" \
  --installer "$target/Uninstall.exe" | sed 's/^/    /'
check "Vandrel.exe is the build's program stripped, asking nothing beyond its Windows and processor; the 32-bit installer and uninstaller import no W function" \
  test "${PIPESTATUS[0]}" = 0
check "LICENSE.txt is the project's licence" cmp -s "$target/LICENSE.txt" "$TEXTURES/../LICENSE"
for picture in sky water rock grass; do
  check "$picture.bmp is the project's picture" cmp -s "$target/$picture.bmp" "$TEXTURES/$picture.bmp"
done
ICON=$target/vandrel.ico
check "vandrel.ico holds 48, 32 and 16 pixel pictures" \
  test "$(identify -format '%wx%h ' "$ICON")" = "48x48 32x32 16x16 "
for layer in 0 1 2; do
  check "icon picture $layer shows a textured shape on a transparent ground" \
    test "$(convert "$ICON[$layer]" -format '%[fx:minima.a == 0 && maxima.a == 1]' info:)$(
            convert "$ICON[$layer]" -alpha off -format '%k' info: | awk '{ print ($1 > 8) }')" = 11
done
check "the installer carries the icon" carries_icon "$INSTALLER"
check "the uninstaller carries the icon" carries_icon "$target/Uninstall.exe"

resources=$(ask resources "$(windows_path "$target/Vandrel.exe")" | sort | tr '\n' '|')
check "Vandrel.exe keeps exactly its two resources, menu 101 and dialog 102 ($resources)" \
  test "$resources" = "resource 4 101 1033|resource 5 102 1033|"

echo "# the Start-menu shortcut"
mapfile -t shortcuts < <(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Vandrel/*' -name '*.lnk' | sort)
check "the Start menu holds Vandrel\\Vandrel.lnk and Vandrel\\Uninstall.lnk" \
  test "$(printf '%s\n' "${shortcuts[@]##*/}" | tr '\n' ' ')" = "Uninstall.lnk Vandrel.lnk "
menu_folder=$(dirname "${shortcuts[0]:-/nonexistent/x}")
shortcut=$menu_folder/Vandrel.lnk
fields=$(perl "$here/shortcut_fields.pl" "$shortcut")
echo "$fields" | sed 's/^/    /'
check "the shortcut starts $win_target\\Vandrel.exe" grep -qxF "target=$win_target\\Vandrel.exe" <<<"$fields"
check "its working folder is the install folder" grep -qxF "workdir=$win_target" <<<"$fields"
check "its icon is the installed vandrel.ico" grep -qxF "icon=$win_target\\vandrel.ico" <<<"$fields"

echo "# the Add/Remove Programs entry"
check "name Vandrel" test "$(arp DisplayName)" = Vandrel
check "version $VANDREL_VERSION" test "$(arp DisplayVersion)" = "$VANDREL_VERSION"
check "the uninstaller, quoted" test "$(arp UninstallString)" = "\"$win_target\\Uninstall.exe\""
check "the icon" test "$(arp DisplayIcon)" = "$win_target\\vandrel.ico"

echo "# the program, started through its shortcut"
# Started from a folder without pictures: only the shortcut's working
# folder lets it find them.
elsewhere=${WORK:?}/elsewhere
rm -rf "${elsewhere:?}" && mkdir -p "$elsewhere"
(cd "$elsewhere" && exec "$VANDREL_WINE" start /wait /unix "$shortcut" >/dev/null 2>&1) &
VIEWER_PID=$!
check "the window opens" test "$(ask wait 60 Vandrel)" = ok
# The program's own exit code, read from its process: for a shortcut, start
# /wait does not pass it on (0 under Wine 8 from a program ending with 3, 4
# under Wine 10 from one ending with 0).
held=$(ask hold Vandrel)
# The first frame in a fresh prefix takes a while.
check "it draws its first frame" test "$(ask shown 60 Vandrel)" = ok
check "it shows the textured frame of a native render" matches_native start "$target"
key alt+f x
code=$(ask exitcode 30)
wait_viewer
echo "    $held; start /wait gave $VIEWER_RC"
check "File > Exit ends it with exit code 0 (got ${code:-nothing})" test "$code" = "exit 0"

echo "# silent uninstall"
echo "the user's own notes" >"$target/notes.txt"
"$VANDREL_WINE" "$target/Uninstall.exe" /S
rc=$?
check "the uninstaller exits with code 0 (got $rc)" test $rc = 0
check "its copy in Temp ends" wait_uninstall
check "the folder keeps only the file the user put there" test "$(ls "$target")" = notes.txt
check "the Start-menu folder and its shortcuts are gone" test ! -e "$menu_folder"
check "the Add/Remove Programs entry is gone" bash -c '! "$VANDREL_WINE" reg query "$0" >/dev/null 2>&1' "$arp_key"
snapshot after
for part in files HKLM.txt HKCU.txt; do
  check "the prefix's ${part%.txt} are as before the installs" diff -u "$WORK/before.$part" "$WORK/after.$part"
done

finish
