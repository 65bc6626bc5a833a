# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DEDIDORE_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX thread model, when installed, supports std::thread and thread_local fully.
find_program(CMAKE_CXX_COMPILER NAMES ${DEDIDORE_MINGW_PREFIX}-g++-posix ${DEDIDORE_MINGW_PREFIX}-g++
             REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${DEDIDORE_MINGW_PREFIX}-gcc-posix ${DEDIDORE_MINGW_PREFIX}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${DEDIDORE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DEDIDORE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Executables carry the C++ runtime inside, so they run under Wine or on a
# Windows machine without MinGW's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest and test discovery run the executables under Wine (Debian's wine64
# installs it outside PATH); scripts/windows-tests.sh sets up its prefix.
find_program(DEDIDORE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(DEDIDORE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DEDIDORE_WINE})
endif()
