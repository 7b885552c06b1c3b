# Linux: the FLTK shell's own logic, and the real widget in an X display
# against a real sound server.
sorami_test(linux_shell_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/linux_shell_test.cpp
            LIBS sorami_fltk)
sorami_test(linux_poll_timer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/linux_poll_timer_test.cpp
            LIBS sorami_fltk)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME linux_widget_e2e
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/linux_widget_test.py
                 $<TARGET_FILE:sorami>)
# 77: no X display or no sound server to test against.
set_tests_properties(linux_widget_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)

# On desktops of its own: window managers, resolutions, desktop settings.
add_test(NAME linux_desktop_e2e
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/linux_desktop_test.py
                 $<TARGET_FILE:sorami>)
set_tests_properties(linux_desktop_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
# Malformed settings files, one table for both builds; and a soak of random
# input against outside changes of the sink.
add_test(NAME linux_malformed_settings_e2e
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/malformed_settings_linux_test.py
                 $<TARGET_FILE:sorami>)
set_tests_properties(linux_malformed_settings_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
# The sanitizers' allocator holds freed memory back, so no memory bound there.
set(soak_options --seconds 60)
if(SORAMI_SANITIZE)
  list(APPEND soak_options --no-memory-bound)
endif()
add_test(NAME linux_soak_e2e
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/soak_linux_test.py
                 $<TARGET_FILE:sorami> ${soak_options})
set_tests_properties(linux_soak_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
# The widget while PulseAudio and PipeWire go away and come back; each runs
# privately inside the test.
add_test(NAME linux_sound_server_e2e
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/linux_sound_server_test.py
                 $<TARGET_FILE:sorami>)
set_tests_properties(linux_sound_server_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
# The widget following the sound server's default sink: new defaults, sinks
# unloaded and loaded, a start before the server, and neither server nor card.
add_test(NAME linux_default_sink_e2e
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/linux_default_sink_test.py
                 $<TARGET_FILE:sorami>)
set_tests_properties(linux_default_sink_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
