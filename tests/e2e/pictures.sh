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
