# The same sources give the same programs wherever they are built: paths
# recorded in debug information and by __FILE__ are written relative to the
# source and build trees. GCC and Clang try the last map given first, so the
# build tree, which usually sits inside the source tree, comes second.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=.>")
