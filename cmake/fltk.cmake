# FLTK on X11, the Linux toolkit, as one target: sorami_fltk (its headers and
# libraries). Included once, by the platform layer that owns the loop.
include_guard(GLOBAL)

# None of FLTK's optional parts: looking for OpenGL needs its headers, which
# Debian's libfltk1.3-dev only recommends. (Debian 12's FLTK package file
# still insists on /usr/bin/fluid, so there the fluid package is installed.)
set(FLTK_SKIP_OPENGL ON)
set(FLTK_SKIP_FORMS ON)
set(FLTK_SKIP_IMAGES ON)
set(FLTK_SKIP_FLUID ON)
find_package(FLTK REQUIRED)
find_package(X11 REQUIRED)
# Only the core library: no images, forms or OpenGL. FLTK's own package file
# names it as a target; the plain library is the fallback.
if(TARGET fltk)
  set(sorami_fltk_base fltk)
else()
  set(sorami_fltk_base ${FLTK_BASE_LIBRARY_RELEASE})
endif()

# FLTK and the C++ runtime linked in: loading them as shared libraries, with
# their thousands of symbols bound at each start, was a sixth of the start.
# The sanitizers need the shared C++ runtime, so their build keeps both shared.
option(SORAMI_STATIC_TOOLKIT "Link FLTK and the C++ runtime into the Linux widget" ON)
find_library(SORAMI_FLTK_ARCHIVE NAMES libfltk.a)
if(SORAMI_STATIC_TOOLKIT AND NOT SORAMI_SANITIZE AND SORAMI_FLTK_ARCHIVE)
  # What the archive itself needs, as fltk-config --ldstaticflags lists it.
  set(sorami_fltk_needs Xrender Xcursor Xfixes Xext Xft fontconfig Xinerama)
  foreach(library IN LISTS sorami_fltk_needs)
    find_library(SORAMI_${library}_LIBRARY ${library} REQUIRED)
    list(APPEND sorami_fltk_base_deps ${SORAMI_${library}_LIBRARY})
  endforeach()
  find_package(Threads REQUIRED)
  set(sorami_fltk_base ${SORAMI_FLTK_ARCHIVE} ${sorami_fltk_base_deps} Threads::Threads m)
  set_property(GLOBAL PROPERTY SORAMI_STATIC_RUNTIME -static-libstdc++ -static-libgcc)
  # What is linked in, for the package to name (packaging/linux.cmake).
  set(sorami_linked_archives ${SORAMI_FLTK_ARCHIVE})
  foreach(archive libstdc++.a libgcc.a libgcc_eh.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${archive}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${found}" AND EXISTS "${found}")
      list(APPEND sorami_linked_archives "${found}")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY SORAMI_LINKED_ARCHIVES ${sorami_linked_archives})
elseif(SORAMI_STATIC_TOOLKIT AND NOT SORAMI_SANITIZE)
  message(STATUS "no libfltk.a: the widget links FLTK's shared library")
endif()

add_library(sorami_fltk INTERFACE)
# The toolkit's headers are not held to the project's warnings.
target_include_directories(sorami_fltk SYSTEM INTERFACE ${FLTK_INCLUDE_DIR} ${X11_INCLUDE_DIR})
target_link_libraries(sorami_fltk INTERFACE ${sorami_fltk_base} X11::X11)
