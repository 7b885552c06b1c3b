# GoogleTest from Debian's packages: natively the built libraries of
# libgtest-dev (find_package); for Windows the sources that the googletest
# package installs under PREFIX/src/googletest, built with the cross compiler.
if(TARGET sorami_gtest_main)
  return()
endif()
if(CMAKE_CROSSCOMPILING)
  # The build machine's sources, not the cross root's.
  find_path(SORAMI_GOOGLETEST_SOURCE_DIR googletest/CMakeLists.txt PATH_SUFFIXES src/googletest
            NO_CMAKE_FIND_ROOT_PATH DOC "GoogleTest's sources (Debian's googletest package)")
  if(NOT SORAMI_GOOGLETEST_SOURCE_DIR)
    message(FATAL_ERROR "GoogleTest's sources are missing: install the googletest package "
                        "(tests/env/install.sh test)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${SORAMI_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_library(sorami_gtest_main INTERFACE)
  target_link_libraries(sorami_gtest_main INTERFACE gtest_main gmock)
else()
  find_package(GTest REQUIRED)
  add_library(sorami_gtest_main INTERFACE)
  target_link_libraries(sorami_gtest_main INTERFACE GTest::gtest_main GTest::gmock)
endif()
