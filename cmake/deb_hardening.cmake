# Debian's hardening of the native build that is packaged: fortify, stack
# protector, relro and bindnow, as this release's dpkg-buildflags gives them.
# The build type keeps its own optimisation and debug flags. Without dpkg-dev
# (which the package needs anyway) the widget builds without them.
if(WIN32 OR SORAMI_SANITIZE OR SORAMI_FUZZ OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  return() # fortify needs the optimiser; the sanitizers bring their own checks
endif()
find_program(SORAMI_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT SORAMI_DPKG_BUILDFLAGS)
  return()
endif()
foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${SORAMI_DPKG_BUILDFLAGS} --get ${kind}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(WARNING "dpkg-buildflags --get ${kind} failed: building without Debian's hardening")
    return()
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*)$")
  set(sorami_deb_${kind} ${flags})
endforeach()
add_compile_options(${sorami_deb_CPPFLAGS} "$<$<COMPILE_LANGUAGE:C>:${sorami_deb_CFLAGS}>"
                    "$<$<COMPILE_LANGUAGE:CXX>:${sorami_deb_CXXFLAGS}>")
add_link_options(${sorami_deb_LDFLAGS})
