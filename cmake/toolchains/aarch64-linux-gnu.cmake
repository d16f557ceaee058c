# The 64-bit ARM Linux build: the library with its plain C++ forms and the
# unit tests, cross-compiled with Debian's g++-aarch64-linux-gnu and run
# under qemu-user.
#   cmake --preset aarch64        (or -DCMAKE_TOOLCHAIN_FILE=this file)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KVCODEONE_CROSS_TRIPLE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
