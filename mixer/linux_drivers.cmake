# Linux: the ALSA simple-mixer driver, chosen in linux_platform_driver.cpp.
find_package(ALSA REQUIRED)
target_sources(sorami_mixer PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/alsa_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linux_platform_driver.cpp)
target_link_libraries(sorami_mixer PUBLIC ALSA::ALSA)
