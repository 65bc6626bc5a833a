# The full-screen viewer, driven through its modal loop.
dedidore_add_widget_test(full_screen_viewer_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/full_screen_viewer_test.cpp
  LIBS dedidore_ui_main dedidore_picture_fixtures)
