# Windows: the real sorami.exe under Wine in an X display, each test with a
# display, sound server and Wine prefix of its own.
set(widget $<TARGET_FILE:sorami>)
set(here ${CMAKE_CURRENT_LIST_DIR})
sorami_e2e_test(e2e_win32_widget ENV display wm pulse wine TIMEOUT 600 COST 150 SHARDS 3
                COMMAND ${Python3_EXECUTABLE} ${here}/win32_widget_test.py ${widget})
# The widget's Core Audio path against the scripted endpoint (tests/endpoint/),
# registered in the test's own prefix; one case on Wine's own stack.
sorami_e2e_test(e2e_win32_coreaudio ENV display wm pulse wine TIMEOUT 600 COST 150 SHARDS 3
                COMMAND ${Python3_EXECUTABLE} ${here}/win32_coreaudio_test.py ${widget}
                        $<TARGET_FILE:scripted_endpoint>)
# The same widget at 96, 144 and 192 dots per inch; it changes the prefix's DPI
# for its run and restarts the Wine server: its prefix is its own. One DPI per shard.
sorami_e2e_test(e2e_win32_dpi ENV display wm pulse wine TIMEOUT 600 COST 100 SHARDS 3
                COMMAND ${Python3_EXECUTABLE} ${here}/win32_dpi_test.py ${widget})
# The manifest read back from the executable's resources; no Wine needed.
sorami_e2e_test(win32_manifest TIMEOUT 60
                COMMAND ${Python3_EXECUTABLE} ${here}/win32_manifest_test.py ${widget}
                        ${PROJECT_VERSION})
# The widget while its sound server is stopped and started again.
sorami_e2e_test(e2e_win32_sound_server ENV display wm pulse wine TIMEOUT 300 COST 30
                COMMAND ${Python3_EXECUTABLE} ${here}/win32_sound_server_test.py ${widget})
# The widget whose master volume goes away while it runs: one fatal box.
add_executable(win32_failing_tick WIN32 ${here}/win32_failing_tick.cpp
                                        $<TARGET_OBJECTS:sorami_art_rc>)
target_link_libraries(win32_failing_tick PRIVATE sorami_shell_win32 sorami_test_support)
sorami_warnings(win32_failing_tick)
sorami_e2e_test(e2e_win32_fatal_box ENV display wm pulse wine TIMEOUT 120 COST 15
                COMMAND ${Python3_EXECUTABLE} ${here}/win32_fatal_box_test.py
                        $<TARGET_FILE:win32_failing_tick>)
# The widget on a monitor of its own DPI, then moved to another.
add_executable(win32_monitor_dpi WIN32 ${here}/win32_monitor_dpi.cpp
                                       $<TARGET_OBJECTS:sorami_art_rc>)
target_link_libraries(win32_monitor_dpi PRIVATE sorami_shell_win32)
sorami_warnings(win32_monitor_dpi)
sorami_e2e_test(e2e_win32_monitor_dpi ENV display wm pulse wine TIMEOUT 180 COST 20
                COMMAND ${Python3_EXECUTABLE} ${here}/win32_monitor_dpi_test.py
                        $<TARGET_FILE:win32_monitor_dpi>)
# Hover activation while the foreground window hangs.
add_executable(win32_hung_window WIN32 ${here}/win32_hung_window.cpp)
sorami_warnings(win32_hung_window)
sorami_e2e_test(e2e_win32_hung_foreground ENV display wm pulse wine TIMEOUT 180 COST 25
                COMMAND ${Python3_EXECUTABLE} ${here}/win32_hung_foreground_test.py ${widget}
                        $<TARGET_FILE:win32_hung_window>)
# Malformed settings files: the same table as the Linux build's.
sorami_e2e_test(e2e_win32_malformed_settings ENV display wm pulse wine TIMEOUT 600 COST 100
                SHARDS 2
                COMMAND ${Python3_EXECUTABLE} ${here}/malformed_settings_win32_test.py ${widget})
# A close from another program while the load's fatal box is open: the stored
# settings stay as they were.
add_executable(win32_failing_load WIN32 ${here}/win32_failing_load.cpp
                                        $<TARGET_OBJECTS:sorami_art_rc>)
target_link_libraries(win32_failing_load PRIVATE sorami_shell_win32 sorami_test_support)
sorami_warnings(win32_failing_load)
add_executable(win32_close_widget WIN32 ${here}/win32_close_widget.cpp)
sorami_warnings(win32_close_widget)
sorami_e2e_test(e2e_win32_close_during_load_fatal ENV display wm pulse wine TIMEOUT 180 COST 25
                COMMAND ${Python3_EXECUTABLE} ${here}/win32_close_during_load_fatal_test.py
                        $<TARGET_FILE:win32_failing_load> $<TARGET_FILE:win32_close_widget>)
# The drag's session setting switched back on every way the process ends inside
# a move; the level number's move, like the background's, with no poll.
add_executable(win32_failing_drag WIN32 ${here}/win32_failing_drag.cpp
                                        $<TARGET_OBJECTS:sorami_art_rc>)
target_link_libraries(win32_failing_drag PRIVATE sorami_shell_win32 sorami_test_support)
sorami_warnings(win32_failing_drag)
sorami_e2e_test(e2e_win32_end_during_move ENV display wm pulse wine TIMEOUT 180 COST 30
                COMMAND ${Python3_EXECUTABLE} ${here}/win32_end_during_move_test.py ${widget}
                        $<TARGET_FILE:win32_failing_drag> $<TARGET_FILE:win32_close_widget>)
# The microphone's widget: opened and closed from the output's menu, started by
# its option, its own settings file and login entry, and on the scripted
# endpoint's capture side.
sorami_e2e_test(e2e_win32_microphone ENV display wm pulse wine TIMEOUT 600 COST 120 SHARDS 2
                COMMAND ${Python3_EXECUTABLE} ${here}/win32_microphone_test.py ${widget}
                        $<TARGET_FILE:scripted_endpoint>)
