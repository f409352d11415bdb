#!/usr/bin/env bash
# The picture helpers (pictures.sh) on small pictures made here, each stored
# as its case says: lit is false on black and near-black and true wherever
# something is lit, and black_corner sees the top-left pixel, whether PNG
# keeps the picture as grey or as colour (grey is where ImageMagick 7 read
# nonsense through a plain fx expression). Expects WORK.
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
report
