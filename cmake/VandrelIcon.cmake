# Draws the program's icon from a frame of the tetrahedron made by the
# project's own renderer, so the icon is the program's picture: one square
# picture per size, in the format OUTPUT's name gives (vandrel.ico with 48,
# 32 and 16 pixels for Windows, vandrel.png with 64 for the desktop entry).
#   cmake -DRENDER_FRAME=path/to/render_frame -DTEXTURES=dir -DCONVERT=convert
#         -DOUTPUT=vandrel.ico [-DSIZES=48;32;16] [-DEMULATOR=runner] -P VandrelIcon.cmake
# EMULATOR runs a render_frame built for another processor (a cross build's).
foreach(var RENDER_FRAME TEXTURES CONVERT OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "VandrelIcon.cmake: ${var} not given")
  endif()
endforeach()
if(NOT EXISTS "${RENDER_FRAME}")
  message(FATAL_ERROR "The icon is drawn by the native render_frame, not found at ${RENDER_FRAME}.")
endif()

# Mesa's shader cache beside the icon, in the build's folder: Mesa takes the
# home from the user database, not from HOME, when no folder is named.
get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
set(ENV{MESA_SHADER_CACHE_DIR} "${out_dir}/mesa-shader-cache")
# Turned so that two textured sides face the viewer.
set(frame "${OUTPUT}.ppm")
execute_process(COMMAND ${EMULATOR} "${RENDER_FRAME}" 256 256 10 -15 "${frame}" "${TEXTURES}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "render_frame failed (${rc})")
endif()

# The black background becomes transparent; the tetrahedron, cut to its
# bounding box, is scaled into each square size and centred.
if(NOT DEFINED SIZES)
  set(SIZES 48 32 16)
endif()
set(sizes)
foreach(size ${SIZES})
  list(APPEND sizes "(" -clone 0 -resize ${size}x${size} -extent ${size}x${size} ")")
endforeach()
execute_process(COMMAND "${CONVERT}" "${frame}" -transparent black -trim +repage
    -background none -gravity center ${sizes} -delete 0
    # No time stamps in a PNG: the same frame gives the same bytes.
    -define png:exclude-chunk=date,time "${OUTPUT}"
  RESULT_VARIABLE rc)
file(REMOVE "${frame}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "convert failed (${rc})")
endif()
