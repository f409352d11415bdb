# What a user takes: Vandrel.exe, its four pictures and a short README, put in
# a prefix by `cmake --install` and zipped by CPack (`--target package`).
install(TARGETS Vandrel RUNTIME DESTINATION .)
install(FILES
  ${CMAKE_SOURCE_DIR}/textures/sky.bmp
  ${CMAKE_SOURCE_DIR}/textures/water.bmp
  ${CMAKE_SOURCE_DIR}/textures/rock.bmp
  ${CMAKE_SOURCE_DIR}/textures/grass.bmp
  ${CMAKE_SOURCE_DIR}/packaging/README.txt
  DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Vandrel)
set(CPACK_PACKAGE_VENDOR Vandrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A small OpenGL viewer of a textured tetrahedron")
# win32 for the product (i686); win64 for the x86_64 build that runs where
# 32-bit code cannot.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_SYSTEM_NAME win32)
endif()
# Kept apart for the tests: include(CPack) leaves CPACK_PACKAGE_FILE_NAME
# holding the source package's name.
set(VANDREL_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_PACKAGE_FILE_NAME ${VANDREL_PACKAGE_FILE_NAME})
include(CPack)
