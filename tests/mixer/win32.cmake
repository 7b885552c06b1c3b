# The Windows mixer drivers under Wine, against a sound server of their own.
sorami_test(win32_mixer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/win32_mixer_test.cpp LIBS sorami_mixer_win32
            ENV pulse)
# The drivers when devices go away, come back and change, and what an idle poll costs.
sorami_test(win32_mixer_fault_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/win32_coreaudio_fault_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/win32_winmm_fault_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/heap_counter.cpp
  LIBS sorami_core sorami_mixer_win32 ENV pulse)
# The endpoints as the desktop's outputs, and the policy configuration, through fakes.
sorami_test(win32_endpoint_outputs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/win32_endpoint_outputs_test.cpp
  LIBS sorami_mixer_win32 sorami_test_support)
# The default input's driver against the scripted endpoint, loaded into the test.
sorami_test(win32_capture_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/win32_capture_test.cpp
  LIBS sorami_core sorami_mixer_win32 sorami_test_support)
target_compile_definitions(win32_capture_test PRIVATE
                           SORAMI_SCRIPTED_ENDPOINT="$<TARGET_FILE:scripted_endpoint>")
add_dependencies(win32_capture_test scripted_endpoint)
