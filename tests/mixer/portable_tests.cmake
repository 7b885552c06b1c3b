# Portable tests of the mixer driver choice and the endpoint volume mapping.
sorami_test(mixer_choice_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/driver_choice_test.cpp ${CMAKE_CURRENT_LIST_DIR}/endpoint_scale_test.cpp
  LIBS sorami_mixer)
sorami_test(mixer_scale_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/volume_scale_test.cpp LIBS sorami_mixer)
