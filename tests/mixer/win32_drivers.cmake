# The Windows mixer drivers under Wine, against the sound server of tests/env/start.sh.
sorami_test(win32_mixer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/win32_mixer_test.cpp LIBS sorami_mixer)
