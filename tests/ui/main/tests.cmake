dedidore_add_widget_test(main_window_tests
  SOURCES main/main_window_fixture.cpp main/startup_test.cpp main/browsing_test.cpp
          main/composing_test.cpp main/composition_test.cpp main/list_order_test.cpp
          main/image_listing_test.cpp main/reference_images_test.cpp
          main/entry_wiring_test.cpp
  LIBS dedidore_ui_main)
include(main/viewer_tests.cmake OPTIONAL)
