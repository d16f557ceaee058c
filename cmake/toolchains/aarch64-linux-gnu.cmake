# The 64-bit ARM Linux build: the library with its plain C++ forms and the
# unit tests, cross-compiled with Debian's g++-aarch64-linux-gnu and run
# under qemu-user.
#   cmake --preset aarch64        (or -DCMAKE_TOOLCHAIN_FILE=this file)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(KVCODEONE_ARM_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${KVCODEONE_ARM_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KVCODEONE_ARM_TRIPLE}-g++)
set(CMAKE_C_COMPILER_TARGET ${KVCODEONE_ARM_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${KVCODEONE_ARM_TRIPLE})

set(CMAKE_FIND_ROOT_PATH /usr/${KVCODEONE_ARM_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest starts the test programs under qemu, with the cross runtime's
# loader and libraries. -L looks in the cross root first but falls back to
# the machine's own file at the same path, and the loader's first search
# directory, /lib/<triple>, is not in the cross root: a machine with that
# architecture's libc installed (dpkg --add-architecture) would have it mixed
# with the cross loader. LD_LIBRARY_PATH sends the loader to the cross
# runtime; tests/runtime/runtime_libraries.cpp checks what it maps.
find_program(KVCODEONE_QEMU NAMES qemu-aarch64 qemu-aarch64-static)
if(KVCODEONE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KVCODEONE_QEMU};-L;/usr/${KVCODEONE_ARM_TRIPLE};-E;LD_LIBRARY_PATH=/usr/${KVCODEONE_ARM_TRIPLE}/lib)
endif()
