#!/usr/bin/env bash
# The picture helpers (pictures.sh) on small pictures made here, each stored
# as its case says: lit is false on black and near-black and true wherever
# something is lit, and black_corner sees the top-left pixel, whether PNG
# keeps the picture as grey or as colour (grey is where ImageMagick 7 read
# nonsense through a plain fx expression). differing gives a count only for
# two readable pictures of one size, and few_differ takes no count for 0.
# Expects WORK.
set -uo pipefail
here=$(dirname "$0")
. "$here/checks.sh"
. "$here/pictures.sh"
echo "# $(convert -version | head -n 1)"
unlit() { ! lit "$1"; }
lit_corner() { ! black_corner "$1"; }

# picture NAME STORED LIT CORNER CONVERT_ARGS...: a 20 x 10 picture drawn by
# convert, stored as STORED; LIT is lit or unlit, CORNER black or lit.
picture() {
  local file=$WORK/$1
  convert -size 20x10 "${@:5}" "$file"
  check "$1 is stored as $2, as the case needs" test "$(identify -format '%[colorspace]' "$file")" = "$2"
  check "$1: $3" "$3" "$file"
  check "$1: $4 corner" "$([ "$4" = black ] && echo black_corner || echo lit_corner)" "$file"
}
picture black.png           Gray unlit black xc:black
picture black.ppm           sRGB unlit black xc:black
picture near-black.png      sRGB unlit lit   'xc:rgb(0,40,10)'
picture white-dot.png       Gray lit   black xc:black -fill white -draw 'point 5,5'
picture blue-dot.png        sRGB lit   black xc:black -fill 'rgb(0,0,200)' -draw 'point 5,5'
picture grey.png            Gray lit   lit   'xc:rgb(128,128,128)'
picture colour.png          sRGB lit   lit   'xc:rgb(200,120,30)'
picture transparent-dot.png sRGB lit   black xc:none -fill 'rgb(0,200,0)' -draw 'point 5,5'

echo "# differing and few_differ"
convert -size 30x10 xc:black "$WORK/wide.png"
: > "$WORK/empty.png"
echo 'not a picture' > "$WORK/text.png"
not() { ! "$@"; }
counts() { test "$(differing "$WORK/$1" "$WORK/$2")" = "$3"; }
no_count() { ! differing "$WORK/$1" "$WORK/$2" > "$WORK/count" 2>/dev/null && test ! -s "$WORK/count"; }
check "the same picture: 0 differ" counts black.png black.png 0
check "one pixel lit: 1 differs" counts black.png white-dot.png 1
for pair in "black.png missing.png" "missing.png black.png" "black.png empty.png" "empty.png black.png" \
            "black.png text.png" "black.png wide.png" "wide.png black.png"; do
  check "${pair/ / against }: no count" no_count $pair
done
check "4 of 1000 are few" few_differ 4 1000
check "5 of 1000 are not" not few_differ 5 1000
check "no count is not few" not few_differ "" 1000
check "of no total, none are few" not few_differ 0 ""
report
