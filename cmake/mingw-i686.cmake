# 32-bit Windows through mingw-w64. The posix thread model is needed: GoogleTest
# does not compile against the win32 model's missing std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# One section per function and datum, so the linker keeps only what is reached.
# The program catches no exception: built without them and without unwind
# tables, it leaves out the runtime's unwinder and the thread library that
# locks it (shell/win32/runtime.cpp ends the process where the library would throw).
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables")
set(CMAKE_CXX_FLAGS_INIT
    "-ffunction-sections -fdata-sections -fno-exceptions -fno-asynchronous-unwind-tables")
# No DLL beyond the system's: the C, C++ and thread runtimes go into each
# executable, and of them only what is used.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--gc-sections")
# Release builds carry no symbols: the widget runs all day and should stay small.
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-s")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
