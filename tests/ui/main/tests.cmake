# A MainWindow in a temporary program folder, for every suite that drives one.
add_library(dedidore_main_window_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/main_window_fixture.cpp)
target_include_directories(dedidore_main_window_fixture PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(dedidore_main_window_fixture PUBLIC dedidore_ui_main dedidore_ui_test_support
                      PRIVATE dedidore_warnings)

dedidore_add_widget_test(main_window_tests
  SOURCES main/startup_test.cpp main/browsing_test.cpp
          main/composing_test.cpp main/composition_test.cpp main/list_order_test.cpp
          main/image_listing_test.cpp main/reference_images_test.cpp
          main/entry_wiring_test.cpp
  LIBS dedidore_main_window_fixture)
include(main/viewer_tests.cmake OPTIONAL)
