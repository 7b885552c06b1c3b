# Linux: the executable, its menu entry and its icon, and a Debian package of them.
include(GNUInstallDirs)

# An installed widget runs all day: always strip it, with or without --strip.
install(CODE "set(CMAKE_INSTALL_DO_STRIP ON)")
install(TARGETS sorami RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/sorami.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The art has one size: the 32×32 miniature that is also the Windows program's icon.
install(FILES ${PROJECT_BINARY_DIR}/shell/art/app_icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME sorami.png)

set(SORAMI_DEB_MAINTAINER "Sorami developers <sorami@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorami)
set(CPACK_PACKAGE_VENDOR "Sorami developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop volume widget")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A borderless, always-on-top window of 32x32 pixels that shows and sets the master\n"
       "volume as one of 21 levels, with a mute box, wheel and drag control and a Japanese\n"
       "context menu. Its settings are kept in ~/.config/sorami.ini.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SORAMI_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps (libpulse0 for the sound server, libasound2
# where there is none); the Japanese menu needs a Gothic font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-japanese-gothic")
include(CPack)
