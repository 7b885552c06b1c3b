# Linux: the executable, its menu entry, icon and manual page, the copyright and
# changelog, and a Debian package of them.
include(GNUInstallDirs)

# A root-owned manifest left by an earlier `sudo cmake --install` would stop every
# later install from this tree, cpack's among them; the tree is the user's, so
# the old manifest goes and this install writes its own.
install(CODE "file(REMOVE \"${PROJECT_BINARY_DIR}/install_manifest.txt\")")

# An installed widget runs all day: always strip it, with or without --strip.
install(CODE "set(CMAKE_INSTALL_DO_STRIP ON)")
install(TARGETS sorami RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The microphone's widget is the same executable with its launch option, in
# the menu as an application of its own.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/sorami.desktop
              ${CMAKE_CURRENT_SOURCE_DIR}/sorami-microphone.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The art has one size: the 32×32 miniature that is also the Windows program's icon.
install(FILES ${PROJECT_BINARY_DIR}/shell/art/app_icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME sorami.png)

# Manual pages and Debian's changelog are installed compressed, as Debian wants
# them: gzip -9, without name and time stamp.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/sorami.1.in ${CMAKE_CURRENT_BINARY_DIR}/sorami.1 @ONLY)
set(sorami_docs ${CMAKE_CURRENT_BINARY_DIR}/sorami.1.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
foreach(source ${CMAKE_CURRENT_BINARY_DIR}/sorami.1 ${CMAKE_CURRENT_SOURCE_DIR}/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
                     COMMAND gzip -9nc ${source} > ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
                     DEPENDS ${source} VERBATIM)
endforeach()
add_custom_target(sorami_docs DEPENDS ${sorami_docs})
# Whatever builds the widget can install it.
add_dependencies(sorami sorami_docs)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sorami.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(SORAMI_DEB_MAINTAINER "Sorami developers <dev@sorami.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorami)
set(CPACK_PACKAGE_VENDOR "Sorami developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop volume widget")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A borderless, always-on-top window of 32x32 pixels that shows and sets\n"
       "the master volume as one of 21 levels, with a mute box, wheel and drag\n"
       "control and a Japanese context menu. Its settings are kept in\n"
       "~/.config/sorami.ini. The same widget for the default microphone\n"
       "(sorami --microphone) shows its level, its mute and whether a program\n"
       "records from it, with its settings in ~/.config/sorami-mic.ini.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SORAMI_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps (libpulse0 for the sound server, FLTK,
# X11); the Japanese menu needs a Gothic font. ALSA's library, loaded only when
# no server answers, is not linked, so the package that holds it here is named
# itself (libasound2, libasound2t64 on 64-bit-time releases).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-japanese-gothic")
find_library(SORAMI_ALSA_LIBRARY NAMES libasound.so.2 asound)
if(SORAMI_ALSA_LIBRARY)
  get_filename_component(alsa_library "${SORAMI_ALSA_LIBRARY}" REALPATH)
  execute_process(COMMAND dpkg-query -S "${alsa_library}" OUTPUT_VARIABLE alsa_owner
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX MATCH "^[a-z0-9.+-]+" alsa_package "${alsa_owner}")
endif()
if(NOT alsa_package)
  set(alsa_package libasound2)
endif()
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${alsa_package} (>= 1.2)")

# FLTK and the C++ runtime are linked into the executable: Static-Built-Using
# (deb-control(5)) names their source packages and versions as dpkg knows
# them now, so that Debian's tools can tell a fix to them needs a rebuild.
get_property(linked_archives GLOBAL PROPERTY SORAMI_LINKED_ARCHIVES)
set(static_built_using "")
foreach(archive IN LISTS linked_archives)
  get_filename_component(real "${archive}" REALPATH)
  execute_process(COMMAND dpkg-query -S "${real}" OUTPUT_VARIABLE owner ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT owner MATCHES "^([^ ,]+): ")
    message(WARNING "no Debian package holds ${archive}: the package cannot name it")
    continue()
  endif()
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})"
                          "${CMAKE_MATCH_1}"
                  OUTPUT_VARIABLE source ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(source AND NOT source IN_LIST static_built_using)
    list(APPEND static_built_using "${source}")
  endif()
endforeach()
if(static_built_using)
  # CPack writes no such field: a script run on the made package adds it.
  list(JOIN static_built_using ", " SORAMI_STATIC_BUILT_USING)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/static_built_using.cmake.in
                 ${CMAKE_CURRENT_BINARY_DIR}/static_built_using.cmake @ONLY)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/static_built_using.cmake)
endif()
include(CPack)
