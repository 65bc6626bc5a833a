# The Windows side's own tests: what goes through Windows' file functions
# (UTF-16 names, paths past MAX_PATH, files another process holds open,
# attributes, the program at the root of a drive). Included on Windows only.
target_sources(text_tests PRIVATE text/windows_files_test.cpp text/windows_processes_test.cpp)
target_sources(store_tests PRIVATE store/windows_store_test.cpp)

# The other process of those tests, found beside the test executable.
add_executable(windows_helper support/windows_helper.cpp)
target_link_libraries(windows_helper PRIVATE dedidore_store shell32 dedidore_warnings)
add_dependencies(text_tests windows_helper)
