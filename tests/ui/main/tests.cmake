# A MainWindow in a temporary program folder, for every suite that drives one.
add_library(dedidore_main_window_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/main_window_fixture.cpp)
target_include_directories(dedidore_main_window_fixture PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(dedidore_main_window_fixture PUBLIC dedidore_ui_main dedidore_ui_test_support
                      PRIVATE dedidore_warnings)

dedidore_add_widget_test(main_window_tests
  SOURCES main/startup_test.cpp main/browsing_test.cpp
          main/composing_test.cpp main/composition_test.cpp main/list_order_test.cpp
          main/image_listing_test.cpp main/reference_images_test.cpp
          main/entry_wiring_test.cpp main/captions_test.cpp
  LIBS dedidore_main_window_fixture)
include(main/viewer_tests.cmake OPTIONAL)

# The windows on a desktop whose primary monitor is not at the origin. The
# offscreen platform reads its screens from a file, named relative to the
# working folder because the platform's arguments are split at ":".
add_executable(primary_screen_tests main/primary_screen_test.cpp)
target_link_libraries(primary_screen_tests PRIVATE dedidore_ui_main dedidore_ui_test_support
                      dedidore_warnings)
gtest_discover_tests(primary_screen_tests DISCOVERY_TIMEOUT 60
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/data
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=offscreen-two-screens.json")

# What the X server is told to show in the caption bars, read back through
# xcb. The test starts an Xvfb of its own and runs on the xcb platform.
find_package(X11)
find_program(DEDIDORE_XVFB Xvfb)
if(QT_FEATURE_xcb AND X11_xcb_FOUND AND DEDIDORE_XVFB)
  add_executable(window_captions_x11_tests main/window_captions_x11_test.cpp)
  target_compile_definitions(window_captions_x11_tests PRIVATE DEDIDORE_XVFB="${DEDIDORE_XVFB}")
  target_link_libraries(window_captions_x11_tests PRIVATE dedidore_ui_main X11::xcb
                        GTest::gtest dedidore_warnings)
  add_test(NAME window_captions_x11 COMMAND window_captions_x11_tests)
  set_tests_properties(window_captions_x11 PROPERTIES TIMEOUT 120)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # scripts/install-deps.sh installs all three: a missing one is a broken set-up,
  # not a reason to drop the test without a word.
  message(FATAL_ERROR "The X11 caption test needs Xvfb, the xcb headers and Qt's xcb platform")
endif()
