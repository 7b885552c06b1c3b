# Linux: the ALSA simple-mixer driver, which the FLTK entry creates itself so
# that its window layer can watch the driver's change descriptors.
find_package(ALSA REQUIRED)
target_sources(sorami_mixer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/alsa_driver.cpp)
target_link_libraries(sorami_mixer PUBLIC ALSA::ALSA)
