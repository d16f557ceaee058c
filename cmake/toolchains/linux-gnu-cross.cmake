# What the Linux cross builds share: Debian's cross compilers for
# KVCODEONE_CROSS_TRIPLE, the cross root to find libraries in, and qemu-user
# to run the test programs. Included by aarch64-linux-gnu.cmake and
# s390x-linux-gnu.cmake, which set the triple and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${KVCODEONE_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KVCODEONE_CROSS_TRIPLE}-g++)
set(CMAKE_C_COMPILER_TARGET ${KVCODEONE_CROSS_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${KVCODEONE_CROSS_TRIPLE})

set(CMAKE_FIND_ROOT_PATH /usr/${KVCODEONE_CROSS_TRIPLE})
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
find_program(KVCODEONE_QEMU NAMES qemu-${CMAKE_SYSTEM_PROCESSOR} qemu-${CMAKE_SYSTEM_PROCESSOR}-static)
if(KVCODEONE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${KVCODEONE_QEMU};-L;/usr/${KVCODEONE_CROSS_TRIPLE};-E;LD_LIBRARY_PATH=/usr/${KVCODEONE_CROSS_TRIPLE}/lib)
endif()
