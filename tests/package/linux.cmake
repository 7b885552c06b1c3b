# The sanitizer build is never shipped: only the plain build is packaged and checked.
if(SORAMI_SANITIZE)
  return()
endif()
# 77: a tool to inspect the result with (file, desktop-file-validate, dpkg-deb, lintian) is missing.
add_test(NAME package_install COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_BINARY_DIR})
add_test(NAME package_deb COMMAND ${CMAKE_CURRENT_LIST_DIR}/deb_test.sh ${CMAKE_BINARY_DIR})
add_test(NAME package_lintian COMMAND ${CMAKE_CURRENT_LIST_DIR}/lintian_test.sh ${CMAKE_BINARY_DIR})
add_test(NAME package_readme_install_lines COMMAND ${CMAKE_CURRENT_LIST_DIR}/readme_test.sh)
set_tests_properties(package_install package_deb package_lintian package_readme_install_lines
                     PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
