# Cross build for 64-bit Windows with Debian's mingw-w64 (package
# g++-mingw-w64-x86-64). The posix threads flavour of the compiler is the one
# GoogleTest builds with; the runtime is linked in statically (see
# cmake/windows.cmake), so svmenu.exe needs no DLL beyond the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under wine. Debian's wine64 package keeps its launcher in
# lib/wine/, off PATH.
find_program(SVMENU_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine /usr/libexec/wine)
if(SVMENU_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SVMENU_WINE})
endif()
