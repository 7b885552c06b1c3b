# Each library includes its headers by their place in the tree ("mixer/x.h"),
# but sees only its own folder's headers and those of the libraries it links:
# its include root, made here under the build tree, holds links to the
# headers of its folder alone. An include that runs up the layers (the mixer
# naming the core) then finds no file and fails to build.
#
# sorami_include_root(TARGET FOLDER...): FOLDER's headers (not those of its
# subfolders, which are libraries of their own) become TARGET's to include and
# to pass on to what links it.
function(sorami_include_root target)
  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  foreach(folder IN LISTS ARGN)
    string(REPLACE "/" "_" name ${folder})
    set(root ${PROJECT_BINARY_DIR}/include-roots/${name})
    # Made afresh at each configure, so that a header moved away leaves no link
    # behind; a header added is found by the next build (CONFIGURE_DEPENDS).
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${folder})
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    foreach(header IN LISTS headers)
      get_filename_component(file ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${folder}/${file} SYMBOLIC)
    endforeach()
    target_include_directories(${target} ${scope} ${root})
  endforeach()
endfunction()
