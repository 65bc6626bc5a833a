# The picture decoders, their geometry and the picture box.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

# Picture files of every format, built in memory; the viewer's tests use them too.
add_library(dedidore_picture_fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/picture_fixtures.cpp)
target_include_directories(dedidore_picture_fixtures PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(dedidore_picture_fixtures PUBLIC Qt6::Gui PNG::PNG PRIVATE JPEG::JPEG
                      dedidore_warnings)

dedidore_add_widget_test(picture_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_format_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/picture_geometry_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/picture_decode_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/picture_box_test.cpp
  LIBS dedidore_ui_runtime dedidore_picture_fixtures)

dedidore_add_widget_test(list_box_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_box_test.cpp
  LIBS dedidore_ui_runtime)

# The real message box and folder chooser, and placement on the screen.
dedidore_add_widget_test(window_runtime_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/screen_test.cpp
  LIBS dedidore_ui_runtime)
