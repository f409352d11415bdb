# How the end-to-end tests read a picture, the same under ImageMagick 6
# (Debian 12) and 7 (Debian 13). ImageMagick 7 keeps a picture stored as grey
# (a PNG of a white tetrahedron on black, say) in a single channel, and there
# the green and blue of an fx expression read as nonsense; so every picture is
# made three-channel sRGB before it is read.

# fx FILE EXPRESSION: the expression's value over the picture (%[fx:...]).
fx() { convert "$1" -alpha off -colorspace sRGB -format "%[fx:$2]" info:; }
# lit FILE: something in the picture is brighter than near-black (its
# brightest red, green and blue add up to more than 0.3).
lit() { test "$(fx "$1" 'maxima.r+maxima.g+maxima.b > 0.3')" = 1; }
# black_corner FILE: its top-left pixel is black.
black_corner() { test "$(fx "$1" 'p{0,0}.r+p{0,0}.g+p{0,0}.b')" = 0; }

# differing FILE1 FILE2: the count of pixels that differ by more than 8%.
# Pictures that cannot be compared (one missing, empty or unreadable, or the
# two of different sizes, where compare would match the smaller one anywhere
# in the larger) give no count, a message and false: every check of a count,
# "none differ" as much as "many do", then fails.
differing() {
  local first second out rc=0
  first=$(identify -format '%wx%h' "$1" 2>&1) || { echo "differing: $first" >&2; return 1; }
  second=$(identify -format '%wx%h' "$2" 2>&1) || { echo "differing: $second" >&2; return 1; }
  if [ "$first" != "$second" ]; then
    echo "differing: $1 ($first) and $2 ($second) are of different sizes" >&2
    return 1
  fi
  out=$(compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1) || rc=$?
  if [ "$rc" -le 1 ] && [[ $out =~ ^[0-9][0-9.e+]*( |$) ]]; then
    awk '{ print int($1) }' <<< "$out"
    return 0
  fi
  echo "differing: $1 and $2 cannot be compared: $out" >&2
  return 1
}
# few_differ COUNT TOTAL: COUNT differing pixels are under 0.5% of TOTAL.
# False when either is no number: in shell arithmetic an empty count would
# be 0, and a picture never taken would pass.
few_differ() { [[ $1 =~ ^[0-9]+$ && $2 =~ ^[0-9]+$ ]] && [ $(($1 * 200)) -lt "$2" ]; }
