# BMP files for the start-up fault cases, written with printf.

# write_bmp FILE WIDTH HEIGHT BITCOUNT SIZEIMAGE BITS_BYTES: a BMP with a
# 40-byte information header (and a 256-entry grey palette for 8 bits),
# the pixel bytes all 0x90 (a light grey).
le() {  # le VALUE BYTES: little-endian bytes as printf escapes
  local v=$1 i out=
  for ((i = 0; i < $2; i++)); do out+=$(printf '\\x%02x' $(((v >> (8 * i)) & 255))); done
  printf '%s' "$out"
}
write_bmp() {
  local file=$1 width=$2 height=$3 bit_count=$4 size_image=$5 bits=$6 palette=0
  [ "$bit_count" -eq 8 ] && palette=1024
  local off=$((54 + palette))
  {
    printf "BM$(le $((off + bits)) 4)$(le 0 4)$(le $off 4)"
    printf "$(le 40 4)$(le "$width" 4)$(le "$height" 4)$(le 1 2)$(le "$bit_count" 2)"
    printf "$(le 0 4)$(le "$size_image" 4)$(le 0 16)"
    for ((i = 0; i < palette / 4; i++)); do printf "$(le $((i * 0x010101)) 4)"; done
    head -c "$bits" /dev/zero | tr '\0' '\220'
  } >"$file"
}

# A good 64 x 64 24-bit picture.
good_bmp() { write_bmp "$1" 64 64 24 0 $((64 * 64 * 3)); }
# fresh_case NAME: case_dir becomes a new folder in WORK with the four good
# pictures.
fresh_case() {
  local name
  case_dir=${WORK:?}/$1
  rm -rf "${case_dir:?}" && mkdir -p "$case_dir"
  for name in sky water grass rock; do good_bmp "$case_dir/$name.bmp"; done
}
