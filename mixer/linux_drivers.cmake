# Linux: the sound server's default sink over libpulse, and ALSA's simple
# mixer where no server answers; chosen in linux_platform_driver.cpp.
find_package(ALSA REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBPULSE REQUIRED IMPORTED_TARGET libpulse)
target_sources(sorami_mixer PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/alsa_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pulse_mainloop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pulse_volume.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pulse_server_socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pulse_default_sink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pulse_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linux_platform_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linux_pause.cpp)
target_link_libraries(sorami_mixer PUBLIC ALSA::ALSA PkgConfig::LIBPULSE)
