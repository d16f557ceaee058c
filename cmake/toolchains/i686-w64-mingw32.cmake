# The 32-bit Windows build: kvcodeone.dll and the unit tests, cross-compiled
# with mingw-w64 and run under wine.
#   cmake --preset windows        (or -DCMAKE_TOOLCHAIN_FILE=this file)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(KVCODEONE_MINGW_TRIPLE i686-w64-mingw32)
# The posix-thread compilers: GoogleTest needs std::mutex, which the
# win32-thread ones lack.
set(CMAKE_C_COMPILER ${KVCODEONE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KVCODEONE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KVCODEONE_MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${KVCODEONE_MINGW_TRIPLE}-dlltool)
set(CMAKE_C_COMPILER_TARGET ${KVCODEONE_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${KVCODEONE_MINGW_TRIPLE})

set(CMAKE_FIND_ROOT_PATH /usr/${KVCODEONE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest starts the test programs under wine (WINEPREFIX and WINEDEBUG are set
# per test by the project).
find_program(KVCODEONE_WINE NAMES wine)
if(KVCODEONE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KVCODEONE_WINE})
endif()
