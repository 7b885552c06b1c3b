# Windows: a .zip of sorami.exe and a short note; nothing else of the build.
install(TARGETS sorami RUNTIME DESTINATION .)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/README.txt.in ${CMAKE_CURRENT_BINARY_DIR}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME sorami)
set(CPACK_PACKAGE_VENDOR "Sorami developers")
set(CPACK_PACKAGE_FILE_NAME sorami-${PROJECT_VERSION}-win32)
include(CPack)
