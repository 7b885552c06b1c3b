# Portable tests of the mixer driver choice, the endpoint volume mapping and
# the reconnect policy.
sorami_test(mixer_choice_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/driver_choice_test.cpp ${CMAKE_CURRENT_LIST_DIR}/endpoint_scale_test.cpp
  LIBS sorami_mixer sorami_test_support)
sorami_test(mixer_scale_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/volume_scale_test.cpp LIBS sorami_mixer)
sorami_test(reconnect_policy_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/reconnect_policy_test.cpp
  LIBS sorami_mixer)
