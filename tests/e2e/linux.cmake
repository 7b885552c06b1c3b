# Linux: the FLTK shell's own logic, and the real widget in an X display
# against a real sound server.
sorami_test(linux_shell_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/linux_shell_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/linux_microphone_widget_test.cpp
            LIBS sorami_shell_linux ENV display)
sorami_test(linux_fltk_waits_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/linux_fltk_waits_test.cpp
            LIBS sorami_shell_linux ENV display)

set(widget $<TARGET_FILE:sorami>)
set(here ${CMAKE_CURRENT_LIST_DIR})
sorami_e2e_test(linux_widget_e2e ENV display wm pulse TIMEOUT 180 COST 10
                COMMAND ${Python3_EXECUTABLE} ${here}/linux_widget_test.py ${widget})
# Start at login: system-wide entries, and the paths the desktops' launchers
# (gio launch, systemd's autostart generator) take or refuse.
sorami_e2e_test(linux_login_start_e2e ENV display wm pulse TIMEOUT 180 COST 15
                COMMAND ${Python3_EXECUTABLE} ${here}/linux_login_start_test.py ${widget})
# On desktops of its own: window managers, resolutions, desktop settings.
sorami_e2e_test(linux_desktop_e2e ENV pulse TIMEOUT 300 COST 90 SHARDS 3
                COMMAND ${Python3_EXECUTABLE} ${here}/linux_desktop_test.py ${widget})
# Malformed settings files, one table for both builds; and a soak of random
# input against outside changes of the sink.
sorami_e2e_test(linux_malformed_settings_e2e ENV display wm pulse TIMEOUT 600 COST 45
                COMMAND ${Python3_EXECUTABLE} ${here}/malformed_settings_linux_test.py ${widget})
# The sanitizers' allocator holds freed memory back, so no memory bound there.
set(soak_options --seconds 60)
if(SORAMI_SANITIZE)
  list(APPEND soak_options --no-memory-bound)
endif()
sorami_e2e_test(linux_soak_e2e ENV display wm pulse TIMEOUT 300 COST 65
                COMMAND ${Python3_EXECUTABLE} ${here}/soak_linux_test.py ${widget} ${soak_options})
# The widget while PulseAudio and PipeWire go away and come back; each runs
# privately inside the test.
sorami_e2e_test(linux_sound_server_e2e ENV display wm TIMEOUT 240 COST 45
                COMMAND ${Python3_EXECUTABLE} ${here}/linux_sound_server_test.py ${widget})
# The widget following the sound server's default sink: new defaults, sinks
# unloaded and loaded, a start before the server, and neither server nor card.
sorami_e2e_test(linux_default_sink_e2e ENV display wm TIMEOUT 240 COST 60
                COMMAND ${Python3_EXECUTABLE} ${here}/linux_default_sink_test.py ${widget})
# The outputs submenu on both servers: a sink chosen by the keyboard with a
# stream playing, sinks that come and go, names of any characters.
sorami_e2e_test(linux_outputs_e2e ENV display wm TIMEOUT 240 COST 45
                COMMAND ${Python3_EXECUTABLE} ${here}/linux_outputs_test.py ${widget})
# The start's shortcuts through FLTK's and Xlib's internals, still standing.
sorami_test(linux_start_shortcuts_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/linux_start_shortcuts_test.cpp
            LIBS sorami_shell_linux ${CMAKE_DL_LIBS} ENV display)
# No Python file imports a test: what tests share lives in modules of its own.
add_test(NAME e2e_imports_test COMMAND ${Python3_EXECUTABLE} ${here}/e2e_imports_test.py)
# The microphone's widget on both servers: opened and closed from the output's
# menu, started directly and only once, its own login entry.
sorami_e2e_test(linux_microphone_e2e ENV display wm TIMEOUT 300 COST 60 SHARDS 2
                COMMAND ${Python3_EXECUTABLE} ${here}/linux_microphone_test.py ${widget})
