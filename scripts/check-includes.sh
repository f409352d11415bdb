#!/usr/bin/env bash
# The tree's rules: the portable folders (core/, image/, scene/) include no
# header of a shell (win32/, fltk/), no Windows, X11 or GLX header and no FLTK
# header, so both shells build over the same core; and core/, the ground floor
# that image/ and scene/ build on, includes nothing from either of them.
# Usage: scripts/check-includes.sh [ROOT]   (exit 1 and the offending lines)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
# A folder that is not there would pass every rule below unread.
for folder in core image scene; do
  [ -d "$folder" ] || { echo "$root has no $folder/ to check" >&2; exit 1; }
done

shell_or_platform='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]((win32|fltk|FL|X11)/|GL/(glx|wgl)[^/]*\.h|(windows|windef|winbase|winuser|wingdi|winnt|minwindef)\.h)'
found=$(grep -rnIiE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' \
          "$shell_or_platform" core image scene) || [ $? -eq 1 ]  # 1: none found; 2: grep could not read
if [ -n "$found" ]; then
  echo "portable code includes a shell or platform header:" >&2
  echo "$found" >&2
  exit 1
fi

upward='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](scene|image)/'
found=$(grep -rnIiE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' "$upward" core) || [ $? -eq 1 ]
if [ -n "$found" ]; then
  echo "core/ includes a header of scene/ or image/:" >&2
  echo "$found" >&2
  exit 1
fi
echo "core/, image/ and scene/ include no shell or platform header; core/ nothing of scene/ or image/"
