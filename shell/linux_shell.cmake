# Linux: the widget window on FLTK and the executable `sorami`.
# None of FLTK's optional parts: looking for OpenGL needs its headers, which
# Debian's libfltk1.3-dev only recommends. (FLTK's package file still names
# /usr/bin/fluid, so the fluid package stays installed.)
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

add_library(sorami_fltk STATIC
  ${CMAKE_CURRENT_LIST_DIR}/desktop_settings_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/double_click.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fltk_desktop_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fltk_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fltk_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fltk_fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fltk_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fltk_x11.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fltk_widget_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fltk_about_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fltk_desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fltk_desktop_move.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fltk_desktop_placement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fltk_fatal_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fltk_poll_timer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fltk_event_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fltk_mixer_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linux_start_failure.cpp)
# The toolkit's headers are not held to the project's warnings.
target_include_directories(sorami_fltk SYSTEM PUBLIC ${FLTK_INCLUDE_DIR} ${X11_INCLUDE_DIR})
target_include_directories(sorami_fltk PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(sorami_fltk PUBLIC sorami_core sorami_art sorami_layout sorami_about ${sorami_fltk_base}
                                         X11::X11)
sorami_warnings(sorami_fltk)

add_executable(sorami ${CMAKE_CURRENT_LIST_DIR}/fltk_main.cpp)
target_link_libraries(sorami PRIVATE sorami_fltk)
set_target_properties(sorami PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
sorami_warnings(sorami)
