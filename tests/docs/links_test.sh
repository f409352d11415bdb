#!/usr/bin/env bash
# The README's and docs/ pages' links lead somewhere: the tree passes the
# check, and a copy of its pages with one broken link added fails it, for a
# missing file, a missing heading on another page, a missing heading on the
# same page and a missing picture.
set -euo pipefail
root=$1
check=$root/scripts/check-links.sh
"$check" "$root"

scratch=$(mktemp -d)
trap 'rm -rf "${scratch:?}"' EXIT
cases=(
  'README.md|See [the guide](docs/no-such-page.md).'
  'README.md|See [tests](docs/testing.md#no-such-heading).'
  'docs/testing.md|Back to [the top](#no-such-heading).'
  'docs/benchmarks.md|![figure](no-such-picture.png)'
)
for c in "${cases[@]}"; do
  file=${c%%|*} line=${c#*|}
  rm -rf "${scratch:?}/tree"; mkdir "$scratch/tree"
  cp -r "$root/README.md" "$root/docs" "$scratch/tree/"
  # The pages link to files beyond themselves; those stay where they are.
  for other in "$root"/*; do
    [ -e "$scratch/tree/$(basename "$other")" ] || ln -s "$other" "$scratch/tree/"
  done
  printf '\n%s\n' "$line" >> "$scratch/tree/$file"
  if "$check" "$scratch/tree" 2>/dev/null; then
    echo "FAIL: the check passed with '$line' in $file" >&2
    exit 1
  fi
done
echo "the check refuses each of ${#cases[@]} broken links"
