# Windows: Core Audio for the endpoint volume, winmm's mixer where that is missing.
target_sources(sorami_mixer PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/win32_winmm_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_coreaudio_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_platform_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_pause.cpp)
target_link_libraries(sorami_mixer PUBLIC winmm ole32 uuid)
