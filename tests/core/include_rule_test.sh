#!/usr/bin/env bash
# The portable folders include no shell or platform header, and core/ none of
# scene/ or image/: the tree passes the check, and a copy of it with one such
# include added fails it, for each kind of header the rules name; a tree
# without one of the folders fails it too.
set -euo pipefail
root=$1
check=$root/scripts/check-includes.sh
"$check" "$root"

scratch=$(mktemp -d)
trap 'rm -rf "${scratch:?}"' EXIT
cases=(
  'core/angles.cpp|#include <windows.h>'
  'image/bmp_reader.cpp|#include <Windows.h>'
  'scene/frame.cpp|#include "win32/palette.h"'
  'core/about_report.h|#include "fltk/gl_view.h"'
  'scene/model.cpp|#include <FL/Fl.H>'
  'core/about_report.h|#include "scene/frame.h"'
  'core/app_state.cpp|#include "image/bmp_reader.h"'
)
for c in "${cases[@]}"; do
  file=${c%%|*} line=${c#*|}
  rm -rf "${scratch:?}/tree"; mkdir "$scratch/tree"
  cp -r "$root/core" "$root/image" "$root/scene" "$scratch/tree/"
  printf '%s\n' "$line" >> "$scratch/tree/$file"
  if "$check" "$scratch/tree" 2>/dev/null; then
    echo "FAIL: the check passed with '$line' in $file" >&2
    exit 1
  fi
done
for folder in core image scene; do
  rm -rf "${scratch:?}/tree"; mkdir "$scratch/tree"
  cp -r "$root/core" "$root/image" "$root/scene" "$scratch/tree/"
  rm -rf "${scratch:?}/tree/$folder"
  if "$check" "$scratch/tree" 2>/dev/null; then
    echo "FAIL: the check passed on a tree without $folder/" >&2
    exit 1
  fi
done
echo "the check refuses each of ${#cases[@]} forbidden includes, and a tree without core/, image/ or scene/"
