# What a Linux user installs: the native viewer in bin/, its four pictures in
# share/vandrel/, a desktop entry that starts it there, and its icon; put in a
# prefix by `cmake --install` and made into vandrel_<version>_<arch>.deb by
# CPack (`--target package`), its dependencies found by dpkg-shlibdeps.
find_program(VANDREL_CONVERT convert REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/vandrel.png
  # In a sanitized build, Mesa's own blocks kept until exit are not ours.
  COMMAND ${CMAKE_COMMAND} -E env LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp
          ${CMAKE_COMMAND} -DRENDER_FRAME=$<TARGET_FILE:render_frame> -DTEXTURES=${CMAKE_SOURCE_DIR}/textures
          -DCONVERT=${VANDREL_CONVERT} -DOUTPUT=${CMAKE_BINARY_DIR}/vandrel.png -DSIZES=64
          -P ${CMAKE_SOURCE_DIR}/cmake/VandrelIcon.cmake
  DEPENDS render_frame ${CMAKE_SOURCE_DIR}/cmake/VandrelIcon.cmake ${CMAKE_SOURCE_DIR}/textures/sky.bmp
          ${CMAKE_SOURCE_DIR}/textures/water.bmp ${CMAKE_SOURCE_DIR}/textures/rock.bmp
          ${CMAKE_SOURCE_DIR}/textures/grass.bmp
  COMMENT "Drawing the tetrahedron for vandrel.png"
  VERBATIM)
add_custom_target(vandrel_icon ALL DEPENDS ${CMAKE_BINARY_DIR}/vandrel.png)

install(TARGETS vandrel RUNTIME DESTINATION bin)
install(FILES
  ${CMAKE_SOURCE_DIR}/textures/sky.bmp
  ${CMAKE_SOURCE_DIR}/textures/water.bmp
  ${CMAKE_SOURCE_DIR}/textures/rock.bmp
  ${CMAKE_SOURCE_DIR}/textures/grass.bmp
  DESTINATION share/vandrel)
install(FILES ${CMAKE_BINARY_DIR}/vandrel.png DESTINATION share/icons/hicolor/64x64/apps)
# The entry names the prefix the files are installed under, known only at
# install time (CPack installs under /usr through DESTDIR).
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/vandrel.desktop.in\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/vandrel.desktop\" @ONLY)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/vandrel.desktop\")")

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE VANDREL_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vandrel)
set(CPACK_PACKAGE_VENDOR Vandrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A small OpenGL viewer of a textured tetrahedron")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vandrel developers")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VANDREL_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Kept apart for the tests, as include(CPack) changes the CPACK_ names.
set(VANDREL_DEB_FILE_NAME ${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_${VANDREL_DEB_ARCH}.deb)
set(CPACK_DEBIAN_FILE_NAME ${VANDREL_DEB_FILE_NAME})
include(CPack)
