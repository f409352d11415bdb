#!/usr/bin/env bash
# scripts/i386-system.sh clean deletes only what it made in its cache,
# whatever the cache's path: in a cache whose path holds a space, beside a
# folder named as that path's first word, `clean` removes the older systems
# and a dead maker's folder and keeps this key's system and the downloads;
# `clean --all` removes those two as well. Neither touches anything else, in
# the cache or beside it. No system is made or booted.
#   system_clean_test.sh SOURCE_DIR
set -uo pipefail
script=$1/scripts/i386-system.sh
work=$(mktemp -d)
trap 'rm -rf "${work:?}"' EXIT
export VANDREL_I386_CACHE="$work/a b/vandrel-i386"
cache=$VANDREL_I386_CACHE
current=$(bash "$script" dir)
failed=0 n=0
check() { # name, then a command that must succeed
  local name=$1; shift
  n=$((n + 1))
  if "$@"; then echo "ok - $name"; else echo "FAIL - $name"; failed=$((failed + 1)); fi
}
gone() { [ ! -e "$1" ]; }

# clean ARGS: a fresh cache of two older systems, a dead maker's folder,
# the downloads, this key's system (the least recently used, so that it is
# kept for being this key's), a folder not of the script's; then clean.
clean() {
  rm -rf "${work:?}/a" "${work:?}/a b"
  mkdir -p "$work/a" "$cache/debs" "$cache/notes" "$cache/make.Xy12Zq" \
    "$cache/bookworm-i386-0123456789ab" "$cache/bookworm-i386-ba9876543210" "$current"
  touch "$work/a/mine" "$cache/debs/a.deb" "$cache/notes/mine" "$current/disk.img"
  touch -d '1 hour ago' "$cache/bookworm-i386-0123456789ab"
  touch -d '2 hours ago' "$cache/bookworm-i386-ba9876543210"
  touch -d '3 hours ago' "$current"
  rc=0
  bash "$script" clean "$@" >"$work/clean.log" 2>&1 || rc=$?
  sed 's/^/    /' "$work/clean.log"
}

clean
check "clean: exit status 0" test "$rc" = 0
check "clean: the folder beside the cache is untouched" test -f "$work/a/mine"
check "clean: the older systems are removed" \
  bash -c '[ ! -e "$0/bookworm-i386-0123456789ab" ] && [ ! -e "$0/bookworm-i386-ba9876543210" ]' "$cache"
check "clean: a dead maker's folder is removed" gone "$cache/make.Xy12Zq"
check "clean: this key's system is kept" test -f "$current/disk.img"
check "clean: the downloads and a folder not its own are kept" \
  bash -c '[ -f "$0/debs/a.deb" ] && [ -f "$0/notes/mine" ]' "$cache"

clean --all
check "clean --all: exit status 0" test "$rc" = 0
check "clean --all: every system and the downloads are removed" \
  bash -c 'for d in "$@"; do [ ! -e "$d" ] || exit 1; done' - "$current" "$cache/debs" \
  "$cache/bookworm-i386-0123456789ab" "$cache/bookworm-i386-ba9876543210" "$cache/make.Xy12Zq"
check "clean --all: a folder not its own, in the cache and beside it, is kept" \
  bash -c '[ -f "$0/notes/mine" ] && [ -f "$1/a/mine" ]' "$cache" "$work"

echo "$((n - failed)) passed, $failed failed"
[ "$failed" = 0 ]
