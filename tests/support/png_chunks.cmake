# PNG files built chunk by chunk, and JPEG and WebP files segment by segment,
# shared by the picture tests and benchmarks.
if(NOT TARGET dedidore_png_chunks)
  find_package(ZLIB REQUIRED)
  add_library(dedidore_png_chunks STATIC ${CMAKE_CURRENT_LIST_DIR}/png_chunks.cpp
              ${CMAKE_CURRENT_LIST_DIR}/picture_bytes.cpp)
  target_include_directories(dedidore_png_chunks PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(dedidore_png_chunks PRIVATE ZLIB::ZLIB dedidore_warnings)
endif()
