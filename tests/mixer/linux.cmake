# Linux driver tests: the element mapping, and the ALSA driver against the
# real sound server (a PulseAudio null sink reached through ALSA's default),
# with its announcements heard through the FLTK loop.
sorami_test(alsa_driver_test SOURCES alsa_driver_test.cpp LIBS sorami_mixer_alsa sorami_shell_linux
            ENV display pulse)
# The sound-server driver's own loop interface, volume mapping and reconnect
# waits, which need no server.
sorami_test(pulse_loop_test SOURCES pulse_loop_test.cpp LIBS sorami_mixer_pulse)
