# The program's icon: a picture of the tetrahedron with its own textures,
# drawn by the project's renderer (tools/render_frame) at build time, cut to
# the shape, centred on a transparent square and saved as PNG (ImageMagick).
#   vandrel_render_icon(OUTPUT SIZE RENDERER [DEPENDS ...])
# RENDERER is the render_frame program (a path or a generator expression);
# DEPENDS names what must be built first (the render_frame target, say).
find_program(VANDREL_CONVERT convert REQUIRED)

function(vandrel_render_icon output size renderer)
  cmake_parse_arguments(ICON "" "" "DEPENDS" ${ARGN})
  set(pictures sky water grass rock)
  list(TRANSFORM pictures PREPEND ${CMAKE_SOURCE_DIR}/textures/)
  list(TRANSFORM pictures APPEND .bmp)
  add_custom_command(OUTPUT ${output}
    # In a sanitized build, Mesa's own blocks kept until exit are not ours.
    COMMAND ${CMAKE_COMMAND} -E env LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/native/lsan.supp
            ${renderer} 256 256 -20 -30 ${output}.ppm ${CMAKE_SOURCE_DIR}/textures
    COMMAND ${VANDREL_CONVERT} ${output}.ppm -trim +repage -bordercolor black -border 6
            -resize ${size}x${size} -gravity center -background black -extent ${size}x${size}
            -transparent black -strip ${output}
    DEPENDS ${ICON_DEPENDS} ${pictures}
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
endfunction()
