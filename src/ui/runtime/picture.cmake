# The picture decoders and the picture box.
target_sources(dedidore_ui_runtime PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/picture_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pcx_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_picture_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_box.cpp
)
target_link_libraries(dedidore_ui_runtime PRIVATE PNG::PNG JPEG::JPEG)
