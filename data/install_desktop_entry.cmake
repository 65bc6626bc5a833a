# Install step: writes "dedidore.desktop" into the program folder, pointing at
# the executable and the icon installed there. scripts/run.sh registers it in
# ~/.local/share/applications; any desktop entry folder would do.
set(folder "${CMAKE_INSTALL_PREFIX}")

# A desktop entry value escapes backslashes; Exec quotes its argument and
# escapes the characters that are special inside the quotes first.
function(desktop_string value out)
  string(REPLACE "\\" "\\\\" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

set(exec "${folder}/dedidore")
foreach(special "\\" "\"" "`" "$")
  string(REPLACE "${special}" "\\${special}" exec "${exec}")
endforeach()
string(REPLACE "%" "%%" exec "${exec}")
desktop_string("\"${exec}\"" DEDIDORE_DESKTOP_EXEC)
desktop_string("${folder}" DEDIDORE_DESKTOP_FOLDER)
desktop_string("${folder}/dedidore.svg" DEDIDORE_DESKTOP_ICON)

file(READ "${DEDIDORE_DESKTOP_TEMPLATE}" template)
set(entry "$ENV{DESTDIR}${folder}/dedidore.desktop")
message(STATUS "Installing: ${entry}")
file(CONFIGURE OUTPUT "${entry}" CONTENT "${template}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${folder}/dedidore.desktop")
