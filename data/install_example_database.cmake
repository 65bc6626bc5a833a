# Install step: copies the example database into the program folder only when
# that folder holds no database yet, so installing again or updating never
# touches the user's files. A database is any file whose name ends in ".ini"
# in any letter case, as the program lists them; "存档.ini" counts too.
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(GLOB entries LIST_DIRECTORIES false "${folder}/*")
set(databases "")
foreach(entry IN LISTS entries)
  get_filename_component(name "${entry}" NAME)
  if(name MATCHES "\\.[iI][nN][iI]$")
    list(APPEND databases "${name}")
  endif()
endforeach()

if(databases)
  message(STATUS "Keeping the databases in ${folder}; no example database copied")
else()
  file(INSTALL "${DEDIDORE_EXAMPLE_DATABASE}" DESTINATION "${CMAKE_INSTALL_PREFIX}"
       RENAME "常用提示词.ini")
endif()
