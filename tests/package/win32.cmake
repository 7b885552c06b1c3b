# Runs on the build machine: the .zip is made and read here, not under Wine.
# 77: python3, which reads the .zip and the executable, is missing.
add_test(NAME package_zip COMMAND ${CMAKE_CURRENT_LIST_DIR}/zip_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package_zip PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
# The C++ library's failure paths stay out of the executable (shell/win32/runtime.cpp).
add_test(NAME win32_runtime COMMAND ${CMAKE_CURRENT_LIST_DIR}/win32_runtime_test.sh
                                    ${CMAKE_BINARY_DIR}/sorami.map)
# Its size and its imports: system DLLs only.
add_test(NAME win32_exe COMMAND ${CMAKE_CURRENT_LIST_DIR}/win32_exe_test.sh $<TARGET_FILE:sorami>)
set_tests_properties(win32_exe PROPERTIES SKIP_RETURN_CODE 77)
