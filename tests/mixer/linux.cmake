# Linux driver tests: the element mapping, and the ALSA driver against the
# real sound server (a PulseAudio null sink reached through ALSA's default),
# with its announcements heard through a ppoll on the wait set.
sorami_test(alsa_driver_test SOURCES alsa_driver_test.cpp LIBS sorami_mixer_alsa ENV pulse)
# The sound-server driver's own loop interface, volume mapping and reconnect
# waits, which need no server.
sorami_test(pulse_loop_test SOURCES pulse_loop_test.cpp LIBS sorami_mixer_pulse)
# The sound-server driver against a real server, also where the server
# refuses the subscription (a fault the driver's constructor injects).
sorami_test(pulse_driver_test SOURCES pulse_driver_test.cpp LIBS sorami_mixer_pulse ENV pulse)
# The default input's driver against both servers: PulseAudio, then PipeWire's
# pulse server (the restart case starts a PulseAudio of its own, so it runs once).
sorami_test(pulse_input_test SOURCES pulse_input_test.cpp heap_counter.cpp LIBS sorami_mixer_platform
            ENV pulse)
sorami_env_command(pipewire_env pulse_input_pipewire_test pipewire)
add_test(NAME pulse_input_pipewire_test
         COMMAND ${pipewire_env} -- $<TARGET_FILE:pulse_input_test>
                 --gtest_filter=-PulseInputRestart.*)
