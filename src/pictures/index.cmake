# The index of the pictures' generation parameters, kept in an SQLite file.
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)

add_library(dedidore_pictures_index STATIC ${CMAKE_CURRENT_LIST_DIR}/picture_index.cpp)
# dedidore_store for the pattern of the pictures the listings take.
target_link_libraries(dedidore_pictures_index PUBLIC dedidore_pictures_reader dedidore_text
                      PRIVATE dedidore_store SQLite::SQLite3 Threads::Threads dedidore_warnings)
