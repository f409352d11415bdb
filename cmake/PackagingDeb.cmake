# What a Linux user installs: the native viewer in bin/, its four pictures in
# share/vandrel/, a desktop entry that starts it there, its icon, its manual
# page, its software-centre entry, and the licence and changelog in
# share/doc/vandrel/; put in a prefix by `cmake --install` and made into
# vandrel_<version>_<arch>.deb by CPack (`--target package`), its dependencies
# found by dpkg-shlibdeps.
include(GNUInstallDirs)

# The project has no public home yet: a publisher names these.
set(VANDREL_DEB_MAINTAINER "The Vandrel authors <maintainers@users.noreply.c-seed-a5aa1a1d.example>"
  CACHE STRING "Maintainer of the .deb and its changelog: name <address>")
set(VANDREL_SCREENSHOT_URL "" CACHE STRING
  "Public address of docs/screenshot.png for the software-centre entry (none listed when empty)")
# The software-centre (AppStream) id, in reverse-DNS form under the reserved
# .example domain until the project has a domain of its own; the desktop
# entry is named after it, as software centres expect.
set(VANDREL_APP_ID example.vandrel.Vandrel)

find_program(VANDREL_CONVERT convert REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/vandrel.png
  # In a sanitized build, Mesa's own blocks kept until exit are not ours (the
  # path quoted for the sanitizers: it may hold a space).
  COMMAND ${CMAKE_COMMAND} -E env "LSAN_OPTIONS=suppressions='${CMAKE_SOURCE_DIR}/tests/support/lsan.supp'"
          ${CMAKE_COMMAND} "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DRENDER_FRAME=$<TARGET_FILE:render_frame> -DTEXTURES=${CMAKE_SOURCE_DIR}/textures
          -DCONVERT=${VANDREL_CONVERT} -DOUTPUT=${CMAKE_BINARY_DIR}/vandrel.png -DSIZES=64
          -P ${CMAKE_SOURCE_DIR}/cmake/VandrelIcon.cmake
  DEPENDS render_frame ${CMAKE_SOURCE_DIR}/cmake/VandrelIcon.cmake ${CMAKE_SOURCE_DIR}/textures/sky.bmp
          ${CMAKE_SOURCE_DIR}/textures/water.bmp ${CMAKE_SOURCE_DIR}/textures/rock.bmp
          ${CMAKE_SOURCE_DIR}/textures/grass.bmp
  COMMENT "Drawing the tetrahedron for vandrel.png"
  VERBATIM)

# The documents, made from packaging/ in the build tree.
set(pkg ${CMAKE_BINARY_DIR}/packaging)
# copyright: the licence in Debian's machine-readable format (a paragraph per
# blank line, every line indented), its notice and text taken from LICENSE.
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n+(.*)$")
  message(FATAL_ERROR "LICENSE has no \"Copyright (c)\" line")
endif()
set(VANDREL_COPYRIGHT ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" license)
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license "${license}")
set(VANDREL_LICENSE_TEXT " ${license}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${pkg}/copyright @ONLY)
# The changelog and the manual page, compressed as Debian ships them; -n keeps
# the time out of the file, so rebuilds give the same bytes.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${pkg}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/vandrel.1.in ${pkg}/vandrel.1 @ONLY)
foreach(doc changelog vandrel.1)
  add_custom_command(OUTPUT ${pkg}/${doc}.gz
    COMMAND gzip -9 -n -k -f ${pkg}/${doc}
    DEPENDS ${pkg}/${doc}
    VERBATIM)
endforeach()
set(VANDREL_METAINFO ${pkg}/${VANDREL_APP_ID}.metainfo.xml)
add_custom_command(OUTPUT ${VANDREL_METAINFO}
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/packaging/vandrel.metainfo.xml.in
          -DOUTPUT=${VANDREL_METAINFO} -DAPP_ID=${VANDREL_APP_ID} -DSCREENSHOT_URL=${VANDREL_SCREENSHOT_URL}
          -P ${CMAKE_SOURCE_DIR}/cmake/VandrelMetainfo.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/vandrel.metainfo.xml.in ${CMAKE_SOURCE_DIR}/cmake/VandrelMetainfo.cmake
  VERBATIM)
add_custom_target(vandrel_package_files ALL
  DEPENDS ${CMAKE_BINARY_DIR}/vandrel.png ${pkg}/changelog.gz ${pkg}/vandrel.1.gz ${VANDREL_METAINFO})

install(TARGETS vandrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# As Debian's own packages: without the compilers' version notes (.comment),
# which nothing reads at run time. After the strip, where the package has one.
if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "objcopy not found: it takes the .comment section out of the packaged program")
endif()
install(CODE "
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vandrel\" COMMAND_ERROR_IS_FATAL ANY)")
install(FILES
  ${CMAKE_SOURCE_DIR}/textures/sky.bmp
  ${CMAKE_SOURCE_DIR}/textures/water.bmp
  ${CMAKE_SOURCE_DIR}/textures/rock.bmp
  ${CMAKE_SOURCE_DIR}/textures/grass.bmp
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vandrel)
install(FILES ${CMAKE_BINARY_DIR}/vandrel.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
install(FILES ${pkg}/vandrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VANDREL_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${pkg}/copyright ${pkg}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vandrel)
# lintian's overrides, each with its reason (packaging/lintian-overrides).
# Their one tag is Debian 13's lintian's; Debian 12's knows no such tag and
# calls an override of it an error, so they are packed where the build
# machine's release is 13 or later (or a testing one, without a number).
set(VANDREL_DEBIAN_RELEASE "")
if(EXISTS /etc/os-release)
  file(STRINGS /etc/os-release os_version REGEX "^VERSION_ID=")
  string(REGEX REPLACE "^VERSION_ID=\"?([0-9]+).*" "\\1" VANDREL_DEBIAN_RELEASE "${os_version}")
endif()
if(VANDREL_DEBIAN_RELEASE STREQUAL "" OR VANDREL_DEBIAN_RELEASE GREATER_EQUAL 13)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides RENAME vandrel
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
endif()
# The entry names the prefix the files are installed under, known only at
# install time (CPack installs under /usr through DESTDIR).
set(entry "${CMAKE_INSTALL_DATADIR}/applications/${VANDREL_APP_ID}.desktop")
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/vandrel.desktop.in\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${entry}\" @ONLY)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${entry}\")")

# VANDREL_DEB_ARCH: the architecture built for (cmake/DebianFlags.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME vandrel)
set(CPACK_PACKAGE_VENDOR Vandrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "OpenGL viewer of a lit, textured tetrahedron")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vandrel opens one window, with a File and a Help menu, showing a lit
tetrahedron whose four faces carry four pictures: sky on the base, water,
rock and grass on the sides. The arrow keys turn it in steps of 5 degrees.
Help > About lists the OpenGL and GLU implementation in use and the OpenGL
errors pending at that moment.

It comes with its own four pictures, in ${VANDREL_DATA_FOLDER}. Started in a
folder that holds a user's own sky.bmp, water.bmp, grass.bmp or rock.bmp, it
shows those instead.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VANDREL_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VANDREL_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# FLTK 1.4's viewer on a Wayland desktop is decorated by libdecor, which
# draws no title bar without a plugin (libdecor-0-0 only recommends one), so
# the package recommends one too, as debian/control does.
if(VANDREL_FLTK_SERIES VERSION_GREATER_EQUAL 1.4)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "default-libdecor-0-plugin-1 | libdecor-0-plugin-1")
endif()
# dpkg-shlibdeps reads a foreign program's libraries from that architecture's
# folders only when told the architecture (PackageDebCheck.cmake sets it).
set(CPACK_VANDREL_DEB_ARCH ${VANDREL_DEB_ARCH})
# Kept apart for the tests, as include(CPack) changes the CPACK_ names.
set(VANDREL_DEB_FILE_NAME ${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_${VANDREL_DEB_ARCH}.deb)
set(CPACK_DEBIAN_FILE_NAME ${VANDREL_DEB_FILE_NAME})
# The viewer falls back to the data folder compiled into it, so the package
# must put the pictures there: CPack checks it before it packs.
set(CPACK_VANDREL_DATA_FOLDER ${VANDREL_DATA_FOLDER})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/PackageDebCheck.cmake)
set(CPACK_VANDREL_SOURCE_DIR ${CMAKE_SOURCE_DIR})
include(CPack)
