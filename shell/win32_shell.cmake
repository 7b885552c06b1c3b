# The widget window layer over the portable core; the test programs that
# drive it with a scripted mixer link it too.
add_library(sorami_win32_shell STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/win32_app.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win32_fatal_box.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win32_widget_window.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win32_window_behaviours.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win32_scaled_cursor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win32_context_menu.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win32_about_box.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win32_dpi.cpp)
target_link_libraries(sorami_win32_shell PUBLIC sorami_layout sorami_about sorami_core user32 gdi32)
sorami_warnings(sorami_win32_shell)

# sorami.exe: the shell over the system's mixer.
add_executable(sorami WIN32
  ${CMAKE_CURRENT_SOURCE_DIR}/win32_main.cpp
  $<TARGET_OBJECTS:sorami_art_rc>
  $<TARGET_OBJECTS:sorami_version_rc>
  $<TARGET_OBJECTS:sorami_manifest_rc>)
target_link_libraries(sorami PRIVATE sorami_win32_shell)
set_target_properties(sorami PROPERTIES OUTPUT_NAME sorami RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
sorami_warnings(sorami)
# The runtime's failure paths without their diagnostics (win32_runtime.cpp).
target_sources(sorami PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/win32_runtime.cpp)

# The manifest: supported systems, no elevation, DPI-aware; the version filled in.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/win32_manifest.xml.in
               ${SORAMI_GENERATED_DIR}/shell/win32_manifest.xml @ONLY)
add_library(sorami_manifest_rc OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/win32_manifest.rc)
# windres looks up the file named in the script along the include path.
target_include_directories(sorami_manifest_rc PRIVATE ${SORAMI_GENERATED_DIR})
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/win32_manifest.rc PROPERTIES OBJECT_DEPENDS
                            ${SORAMI_GENERATED_DIR}/shell/win32_manifest.xml)

# The version resource, from the generated version header.
add_library(sorami_version_rc OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/win32_version.rc)
target_include_directories(sorami_version_rc PRIVATE ${SORAMI_GENERATED_DIR})
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/win32_version.rc PROPERTIES OBJECT_DEPENDS
                            ${SORAMI_GENERATED_DIR}/shell/version.h)
