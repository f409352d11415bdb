#!/usr/bin/env bash
# Builds the .deb as a packager would, from the tree under test: its files as
# they stand (committed or not, as git lists them, ignored ones left out)
# copied to a folder of their own, nothing taken from the working tree's
# builds. So the package holds the very code the other tests judge, and an
# uncommitted change reaches it. Where the source is not a git checkout, its
# own build tree's package target is used.
#   build_deb.sh SOURCE_DIR BUILD_DIR OUT_DIR   (the package lands in OUT_DIR/build)
set -euo pipefail
source_dir=$1 build_dir=$2 out=${3:?}
rm -rf "${out:?}" && mkdir -p "$out"
if git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null; then
  changed=$(git -C "$source_dir" status --porcelain --untracked-files=normal | wc -l)
  echo "the tree of $(git -C "$source_dir" rev-parse --short HEAD) as it stands ($changed paths changed or new)"
  mkdir "$out/source"
  (cd "$source_dir" &&
    git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      # A tracked file deleted in the tree is left out, as it is from the tree.
      if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
    done | tar --null -T - -cf -) | tar -xf - -C "$out/source"
  # The package's times stay the last commit's, as from a clone.
  SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct)}
  export SOURCE_DATE_EPOCH
  # Under /usr, as Debian's packages are: the viewer has its data folder compiled in.
  cmake -S "$out/source" -B "$out/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DVANDREL_TESTS=OFF >/dev/null
  cmake --build "$out/build" -j2 --target package
else
  echo "not a git checkout: packaging the build tree"
  cmake --build "$build_dir" --target package
  ln -s "$build_dir" "$out/build"
fi
