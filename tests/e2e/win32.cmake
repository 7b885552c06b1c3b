# Windows: the real sorami.exe under Wine in an X display, each test with a
# display, sound server and Wine prefix of its own.
set(widget $<TARGET_FILE:sorami>)
set(here ${CMAKE_CURRENT_LIST_DIR})
sorami_e2e_test(e2e_win32_widget ENV display wm pulse wine TIMEOUT 900 COST 150
                COMMAND ${Python3_EXECUTABLE} ${here}/win32_widget_test.py ${widget})
# The same widget at 96, 144 and 192 dots per inch; it changes the prefix's DPI
# for its run and restarts the Wine server: its prefix is its own.
sorami_e2e_test(e2e_win32_dpi ENV display wm pulse wine TIMEOUT 900 COST 100
                COMMAND ${Python3_EXECUTABLE} ${here}/win32_dpi_test.py ${widget})
# The manifest read back from the executable's resources; no Wine needed.
sorami_e2e_test(win32_manifest TIMEOUT 60
                COMMAND ${Python3_EXECUTABLE} ${here}/win32_manifest_test.py ${widget})
# The widget while its sound server is stopped and started again.
sorami_e2e_test(e2e_win32_sound_server ENV display wm pulse wine TIMEOUT 300 COST 30
                COMMAND ${Python3_EXECUTABLE} ${here}/win32_sound_server_test.py ${widget})
# Malformed settings files: the same table as the Linux build's.
sorami_e2e_test(e2e_win32_malformed_settings ENV display wm pulse wine TIMEOUT 900 COST 100
                COMMAND ${Python3_EXECUTABLE} ${here}/malformed_settings_win32_test.py ${widget})
