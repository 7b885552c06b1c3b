# Windows: the real sorami.exe under Wine in an X display. Python runs on the
# build machine; only target commands go through the cross-compiling emulator.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME e2e_win32_widget
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/win32_widget_test.py
                 $<TARGET_FILE:sorami>)
# 77: no X display, no Wine prefix or no xdotool to drive it with.
set_tests_properties(e2e_win32_widget PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)

# Malformed settings files: the same table as the Linux build's.
add_test(NAME e2e_win32_malformed_settings
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/malformed_settings_win32_test.py
                 $<TARGET_FILE:sorami>)
set_tests_properties(e2e_win32_malformed_settings PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
