# Windows: the real sorami.exe under Wine in an X display. Python runs on the
# build machine; only target commands go through the cross-compiling emulator.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME e2e_win32_widget
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/win32_widget_test.py
                 $<TARGET_FILE:sorami>)
# The same widget at 96, 144 and 192 dots per inch; it changes the prefix's DPI
# for its run and restarts the Wine server, so nothing else may drive Wine then.
add_test(NAME e2e_win32_dpi
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/win32_dpi_test.py
                 $<TARGET_FILE:sorami>)
# 77: no X display, no Wine prefix or no xdotool to drive it with.
set_tests_properties(e2e_win32_widget e2e_win32_dpi PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900
                     RESOURCE_LOCK wine_display)
# The manifest read back from the executable's resources; no Wine needed.
add_test(NAME win32_manifest
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/win32_manifest_test.py
                 $<TARGET_FILE:sorami> ${PROJECT_VERSION})
# The widget while its sound server is stopped and started again.
add_test(NAME e2e_win32_sound_server
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/win32_sound_server_test.py
                 $<TARGET_FILE:sorami>)
set_tests_properties(e2e_win32_sound_server PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                     RESOURCE_LOCK wine_display)
# The widget whose master volume goes away while it runs: one fatal box.
add_executable(win32_failing_tick WIN32 ${CMAKE_CURRENT_LIST_DIR}/win32_failing_tick.cpp
                                        $<TARGET_OBJECTS:sorami_art_rc>)
target_link_libraries(win32_failing_tick PRIVATE sorami_win32_shell)
sorami_warnings(win32_failing_tick)
add_test(NAME e2e_win32_fatal_box
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/win32_fatal_box_test.py
                 $<TARGET_FILE:win32_failing_tick>)
set_tests_properties(e2e_win32_fatal_box PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
                     RESOURCE_LOCK wine_display)
# Malformed settings files: the same table as the Linux build's.
add_test(NAME e2e_win32_malformed_settings
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/malformed_settings_win32_test.py
                 $<TARGET_FILE:sorami>)
set_tests_properties(e2e_win32_malformed_settings PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900
                     RESOURCE_LOCK wine_display)
