#!/bin/sh
# Installs the build into a fresh prefix and checks what a C user gets there.
#
#   install_test.sh native BUILD_DIR SOURCE_DIR WORK_DIR
#       library, headers, command, CMake package and pkg-config file; a small
#       C host built against the prefix with find_package and with
#       pkg-config, and run
#   install_test.sh windows BUILD_DIR SOURCE_DIR WORK_DIR
#       the DLL, its import library and the .def file
set -eu
mode=$1 build=$2 source=$3 work=$4
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

fail() { echo "install test: $*" >&2; exit 1; }
need() { for f in "$@"; do [ -e "$prefix/$f" ] || fail "missing $f in the install tree"; done; }

if [ "$mode" = windows ]; then
    need bin/kvcodeone.dll lib/libkvcodeone.dll.a lib/kvcodeone.def include/kvcodeone.h \
        lib/cmake/kvcodeone/kvcodeoneConfig.cmake lib/cmake/kvcodeone/kvcodeoneConfigVersion.cmake
    echo "install test: the Windows tree holds the DLL, import library and .def"
    exit 0
fi

libdir=$(cd "$prefix" && ls -d lib*/libkvcodeone.so | head -n 1 | xargs dirname)
need include/kvcodeone.h include/kvwin32.h bin/kvcodeone "$libdir/libkvcodeone.so" \
    "$libdir/cmake/kvcodeone/kvcodeoneConfig.cmake" "$libdir/cmake/kvcodeone/kvcodeoneConfigVersion.cmake" \
    "$libdir/pkgconfig/kvcodeone.pc"

# find_package, with the version file's say.
cmake -S "$source/tests/install/consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release >"$work/consumer-configure.log" 2>&1 || { cat "$work/consumer-configure.log"; fail "find_package(kvcodeone) failed"; }
cmake --build "$work/cmake-build" >"$work/consumer-build.log" 2>&1 || { cat "$work/consumer-build.log"; fail "the find_package consumer did not build"; }
"$work/cmake-build/consumer" || fail "the find_package consumer failed"
mkdir -p "$work/too-new"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(p LANGUAGES C)\nfind_package(kvcodeone 3 REQUIRED)\n' \
    >"$work/too-new/CMakeLists.txt"
if cmake -S "$work/too-new" -B "$work/too-new/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null 2>&1; then
    fail "find_package(kvcodeone 3) accepted version 2.24"
fi

# pkg-config.
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
[ "$(pkg-config --modversion kvcodeone)" = 2.24.0 ] || fail "pkg-config --modversion kvcodeone"
# shellcheck disable=SC2046
cc -o "$work/pc-consumer" "$source/tests/install/consumer/main.c" $(pkg-config --cflags --libs kvcodeone) \
    -Wl,-rpath,"$prefix/$libdir" || fail "the pkg-config consumer did not build"
"$work/pc-consumer" || fail "the pkg-config consumer failed"

# The installed command runs.
"$prefix/bin/kvcodeone" write -o "$work/hello.png" HELLO || fail "the installed command failed"
[ "$("$prefix/bin/kvcodeone" read "$work/hello.png")" = HELLO ] || fail "the installed command read wrong"
echo "install test: find_package, pkg-config and the command work from the install tree"
