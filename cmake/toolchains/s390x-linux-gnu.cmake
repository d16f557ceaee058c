# The big-endian Linux build (IBM Z): the library with its plain C++ forms,
# the unit tests and the examples, cross-compiled with Debian's
# g++-s390x-linux-gnu and run under qemu-user. It holds the library to
# painting the same bytes as on a little-endian host.
#   cmake --preset s390x        (or -DCMAKE_TOOLCHAIN_FILE=this file)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(KVCODEONE_CROSS_TRIPLE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
