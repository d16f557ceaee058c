#!/bin/sh
# What cmake --install gives hosts, checked from the installed tree alone.
#
#   install_test.sh native SOURCE_DIR WORK_DIR C_COMPILER CXX_COMPILER
#       configures a library-only build with GoogleTest and Google Benchmark
#       hidden (and once with BUILD_TESTING=OFF), installs it into a fresh
#       prefix, and there: a C host built with find_package and with
#       pkg-config, the command and its manual page, the Python module
#       imported, painting and reading, a C# program compiled and run under Mono,
#       and a C host that paints and reads back through the reader's library;
#       then the same once the tree is moved, and a staged (DESTDIR) install
#   install_test.sh windows BUILD_DIR SOURCE_DIR WORK_DIR
#       the DLLs, their import libraries, the .def files and the C# sources
set -eu
mode=$1

fail() { echo "install test: $*" >&2; exit 1; }
need() { for f in "$@"; do [ -e "$prefix/$f" ] || fail "missing $f in the install tree"; done; }

if [ "$mode" = windows ]; then
    build=$2 work=$4
    prefix=$work/prefix
    rm -rf "$work"
    mkdir -p "$work"
    cmake --install "$build" --prefix "$prefix" >"$work/install.log"
    need bin/kvcodeone.dll lib/libkvcodeone.dll.a lib/kvcodeone.def include/kvcodeone.h \
        bin/kvcodeone_read.dll lib/libkvcodeone_read.dll.a lib/kvcodeone_read.def include/kvcodeone_read.h \
        bin/kvcodeone_gs1.dll lib/libkvcodeone_gs1.dll.a lib/kvcodeone_gs1.def include/kvcodeone_gs1.h \
        lib/cmake/kvcodeone/kvcodeoneConfig.cmake lib/cmake/kvcodeone/kvcodeoneConfigVersion.cmake \
        share/kvcodeone/csharp/KvCodeOne.cs share/kvcodeone/csharp/CodeOne.cs
    echo "install test: the Windows tree holds the DLLs, import libraries, .def files and C# sources"
    exit 0
fi

source=$2 work=$3 cc=$4 cxx=$5
rm -rf "$work"
mkdir -p "$work"
generator=
command -v ninja >/dev/null 2>&1 && generator="-GNinja"
jobs=${KV_TEST_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Every process below finds the library only where the tree says.
unset LD_LIBRARY_PATH KVCODEONE_LIBRARY KVCODEONE_READ_LIBRARY PYTHONPATH MONO_PATH || true

# ---- the library-only build ----
hidden="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DKVCODEONE_GTEST_SOURCE_DIR=$work/no-googletest"
# shellcheck disable=SC2086
cmake -S "$source" -B "$work/off" $generator -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DBUILD_TESTING=OFF $hidden >"$work/off-configure.log" 2>&1 ||
    { cat "$work/off-configure.log"; fail "configuring with BUILD_TESTING=OFF failed"; }
# shellcheck disable=SC2086
cmake -S "$source" -B "$work/build" $generator -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=Release $hidden >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "configuring without GoogleTest failed"; }
grep -q "GoogleTest not found: the tests are not built" "$work/configure.log" ||
    fail "the configure without GoogleTest did not say the tests are not built"
cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log"; fail "the library-only build failed"; }
if grep -q "test_api\|googletest\|benchmark" "$work/build.log"; then
    fail "the library-only build built tests or benchmarks"
fi
prefix=$work/prefix
cmake --install "$work/build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed"; }

libdir=$(cd "$prefix" && ls -d lib*/libkvcodeone.so.2 | head -n 1 | xargs dirname)
need include/kvcodeone.h include/kvwin32.h bin/kvcodeone "$libdir/libkvcodeone.so" \
    include/kvcodeone_read.h "$libdir/libkvcodeone_read.so" "$libdir/libkvcodeone_read.so.2" \
    include/kvcodeone_gs1.h "$libdir/libkvcodeone_gs1.so.2" \
    "$libdir/cmake/kvcodeone/kvcodeoneConfig.cmake" "$libdir/cmake/kvcodeone/kvcodeoneConfigVersion.cmake" \
    "$libdir/pkgconfig/kvcodeone.pc" "$libdir/pkgconfig/kvcodeone_read.pc" share/man/man1/kvcodeone.1 \
    share/kvcodeone/csharp/KvCodeOne.cs share/kvcodeone/csharp/CodeOne.cs \
    share/kvcodeone/csharp/KvCodeOneRead.cs share/kvcodeone/csharp/CodeOneReader.cs \
    share/kvcodeone/csharp/CodeOneGs1.cs share/kvcodeone/csharp/KvCodeOne.csproj \
    share/kvcodeone/csharp/CodeOneBitmap.cs share/kvcodeone/csharp/Example.cs

# Checks the tree at $1 (the prefix, wherever it is now).
check_tree() {
    tree=$1 out=$2
    mkdir -p "$out"
    # The command runs from the tree and reads what it wrote.
    "$tree/bin/kvcodeone" write -o "$out/hello.png" HELLO || fail "the installed command failed"
    [ "$("$tree/bin/kvcodeone" read "$out/hello.png")" = HELLO ] || fail "the installed command read wrong"

    # find_package, with the version file's say.
    cmake -S "$source/tests/install/consumer" -B "$out/cmake-build" $generator -DCMAKE_C_COMPILER="$cc" \
        -DCMAKE_PREFIX_PATH="$tree" -DCMAKE_BUILD_TYPE=Release >"$out/consumer-configure.log" 2>&1 ||
        { cat "$out/consumer-configure.log"; fail "find_package(kvcodeone) failed"; }
    cmake --build "$out/cmake-build" >"$out/consumer-build.log" 2>&1 ||
        { cat "$out/consumer-build.log"; fail "the find_package consumer did not build"; }
    "$out/cmake-build/consumer" || fail "the find_package consumer failed"

    # pkg-config: run through an rpath, and through LD_LIBRARY_PATH.
    # shellcheck disable=SC2046
    "$cc" -o "$out/pc-consumer" "$source/tests/install/consumer/main.c" \
        $(PKG_CONFIG_PATH="$tree/$libdir/pkgconfig" pkg-config --cflags --libs kvcodeone) ||
        fail "the pkg-config consumer did not build"
    LD_LIBRARY_PATH="$tree/$libdir" "$out/pc-consumer" || fail "the pkg-config consumer failed"
    # shellcheck disable=SC2046
    "$cc" -o "$out/pc-consumer-rpath" "$source/tests/install/consumer/main.c" \
        $(PKG_CONFIG_PATH="$tree/$libdir/pkgconfig" pkg-config --cflags --libs kvcodeone) \
        -Wl,-rpath,"$tree/$libdir" || fail "the pkg-config consumer with an rpath did not build"
    "$out/pc-consumer-rpath" || fail "the pkg-config consumer with an rpath failed"

    # The reader's library: a host that paints and reads back, by find_package and by pkg-config.
    cmake -S "$source/tests/install/read_consumer" -B "$out/read-build" $generator -DCMAKE_C_COMPILER="$cc" \
        -DCMAKE_PREFIX_PATH="$tree" -DCMAKE_BUILD_TYPE=Release >"$out/read-configure.log" 2>&1 ||
        { cat "$out/read-configure.log"; fail "find_package(kvcodeone) for the reader failed"; }
    cmake --build "$out/read-build" >"$out/read-build.log" 2>&1 ||
        { cat "$out/read-build.log"; fail "the find_package read consumer did not build"; }
    "$out/read-build/read_consumer" || fail "the find_package read consumer failed"
    # shellcheck disable=SC2046
    "$cc" -o "$out/pc-read-consumer" "$source/tests/install/read_consumer/main.c" \
        $(PKG_CONFIG_PATH="$tree/$libdir/pkgconfig" pkg-config --cflags --libs kvcodeone kvcodeone_read) \
        -Wl,-rpath,"$tree/$libdir" || fail "the pkg-config read consumer did not build"
    "$out/pc-read-consumer" || fail "the pkg-config read consumer failed"

    # The GS1 library, by pkg-config: a human form to its element string.
    cat >"$out/gs1_consumer.c" <<'EOF'
#include <string.h>
#include "kvcodeone_gs1.h"
int main(void) {
    const char *text = "[01]09501101530003[10]AB-123";
    char out[KV_GS1_MAX_ELEMENT_STRING], error[KV_GS1_ERROR_CAPACITY];
    LONG length = 0;
    if (KvGs1Parse(text, (LONG)strlen(text), out, sizeof out, &length, error, sizeof error) != KV_GS1_OK) return 1;
    return length == 24 && memcmp(out, "010950110153000310AB-123", 24) == 0 ? 0 : 2;
}
EOF
    # shellcheck disable=SC2046
    "$cc" -o "$out/pc-gs1-consumer" "$out/gs1_consumer.c" \
        $(PKG_CONFIG_PATH="$tree/$libdir/pkgconfig" pkg-config --cflags --libs kvcodeone_gs1) \
        -Wl,-rpath,"$tree/$libdir" || fail "the pkg-config GS1 consumer did not build"
    "$out/pc-gs1-consumer" || fail "the pkg-config GS1 consumer failed"

    # Python: the installed package finds the installed libraries by itself, and
    # what it paints reads back.
    package=$(find "$tree" -path '*/kvcodeone/__init__.py' | head -n 1)
    if [ -n "$python" ]; then
        [ -n "$package" ] || fail "no kvcodeone package in the install tree"
        PYTHONPATH=$(dirname "$(dirname "$package")") PYTHONDONTWRITEBYTECODE=1 "$python" - "$out/python.bmp" <<'EOF' ||
import struct, sys
import kvcodeone
assert kvcodeone.library_version() == (2, 24), kvcodeone.library_version()
symbol = kvcodeone.write(b"Hello from Python", bpp=24)
assert kvcodeone.read_library_version() == (2, 24), kvcodeone.read_library_version()
assert [found.message for found in kvcodeone.read(symbol)] == [b"Hello from Python"]
gs1 = kvcodeone.read(kvcodeone.write("[01]09501101530003[10]AB-123", gs1=True))
assert [found.text for found in gs1] == ["(01)09501101530003(10)AB-123"], gs1
rows = b"".join(bytes(symbol.data[y * symbol.stride:(y + 1) * symbol.stride])
                for y in reversed(range(symbol.height)))
header = struct.pack("<2sIHHIIiiHHIIiiII", b"BM", 54 + len(rows), 0, 0, 54, 40, symbol.width,
                     symbol.height, 1, 24, 0, len(rows), 11811, 11811, 0, 0)
with open(sys.argv[1], "wb") as f:
    f.write(header + rows)
EOF
            fail "the installed Python module did not paint"
        [ "$("$tree/bin/kvcodeone" read "$out/python.bmp")" = "Hello from Python" ] ||
            fail "the symbol the Python module painted read wrong"
    fi

    # C#: a program against the installed assembly, the assembly and its
    # dllmap copied beside it as a build copies them, and no library there.
    if [ -n "$mcs" ]; then
        need lib/mono/kvcodeone/KvCodeOne.dll lib/mono/kvcodeone/KvCodeOne.dll.config
        mkdir -p "$out/csharp"
        "$mcs" -nologo -warnaserror+ -r:"$tree/lib/mono/kvcodeone/KvCodeOne.dll" -out:"$out/csharp/example.exe" \
            "$tree/share/kvcodeone/csharp/Example.cs" || fail "the C# example did not compile"
        cp "$tree/lib/mono/kvcodeone/KvCodeOne.dll" "$tree/lib/mono/kvcodeone/KvCodeOne.dll.config" "$out/csharp/"
        (cd "$out/csharp" && mono example.exe "Hello from C#" csharp.bmp >/dev/null) ||
            fail "the C# example did not run from the installed assembly"
        [ "$("$tree/bin/kvcodeone" read "$out/csharp/csharp.bmp")" = "Hello from C#" ] ||
            fail "the symbol the C# example painted read wrong"
        # The README's classes from the installed assembly: GS1 parsed, read back, and with
        # System.Drawing a Bitmap painted and read.
        drawing=
        [ -n "$system_drawing" ] && drawing="-r:System.Drawing.dll -define:DRAWING"
        cat >"$out/csharp/reader.cs" <<'EOF'
using System;
using System.Text;
using KvCodeOne;

static class App
{
    static int Main()
    {
        byte[] gs1 = CodeOneGs1.Parse("[01]09501101530003[10]AB-123");
        Console.WriteLine(CodeOneReader.Read(CodeOne.Paint(gs1, 24, new CodeOneSettings { Gs1 = true }))[0].Text);
        var eci = CodeOne.Paint(Encoding.UTF8.GetBytes("caf\u00e9"), 32, new CodeOneSettings { EciNumber = 26 });
        Console.WriteLine(CodeOneReader.Read(eci)[0].Eci[0].Eci);
#if DRAWING
        using (System.Drawing.Bitmap bitmap = CodeOne.PaintBitmap(gs1, new CodeOneSettings { Gs1 = true }))
            Console.WriteLine(CodeOneReader.Read(bitmap)[0].Text);
#endif
        return 0;
    }
}
EOF
        # shellcheck disable=SC2086
        "$mcs" -nologo -warnaserror+ -r:"$tree/lib/mono/kvcodeone/KvCodeOne.dll" $drawing -out:"$out/csharp/reader.exe" \
            "$out/csharp/reader.cs" || fail "a C# program using the installed assembly's reader did not compile"
        printed=$(cd "$out/csharp" && mono reader.exe) || fail "the C# reader program did not run from the installed assembly"
        expected="(01)09501101530003(10)AB-123
26"
        [ -z "$system_drawing" ] || expected="$expected
(01)09501101530003(10)AB-123"
        [ "$printed" = "$expected" ] || fail "the C# reader program printed: $printed"
        # The sources compiled into a program find the library on the loader's path.
        "$mcs" -nologo -warnaserror+ -out:"$out/csharp/from-sources.exe" "$tree/share/kvcodeone/csharp/Example.cs" \
            "$tree/share/kvcodeone/csharp/KvCodeOne.cs" "$tree/share/kvcodeone/csharp/CodeOne.cs" ||
            fail "the installed C# sources did not compile"
        (cd "$out/csharp" && LD_LIBRARY_PATH="$tree/$libdir" mono from-sources.exe HI sources.bmp >/dev/null) ||
            fail "the program built from the installed C# sources did not run"
    fi
}

python=
for candidate in /usr/bin/python3 python3; do
    if command -v "$candidate" >/dev/null 2>&1; then python=$(command -v "$candidate"); break; fi
done
mcs=
if command -v mcs >/dev/null 2>&1 && command -v mono >/dev/null 2>&1; then mcs=$(command -v mcs); fi
system_drawing=
if [ -n "$mcs" ] && [ -e "$(dirname "$(readlink -f "$mcs")")/../lib/mono/4.5/System.Drawing.dll" ] &&
    ldconfig -p 2>/dev/null | grep -q libgdiplus; then
    system_drawing=yes
fi

check_tree "$prefix" "$work/hosts"
if command -v groff >/dev/null 2>&1; then
    warnings=$(groff -man -ww -z "$prefix/share/man/man1/kvcodeone.1" 2>&1) || fail "groff failed on the manual page"
    [ -z "$warnings" ] || fail "the manual page draws warnings: $warnings"
fi

# A version the tree is not is refused.
mkdir -p "$work/too-new"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(p LANGUAGES C)\nfind_package(kvcodeone 3 REQUIRED)\n' \
    >"$work/too-new/CMakeLists.txt"
if cmake -S "$work/too-new" -B "$work/too-new/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null 2>&1; then
    fail "find_package(kvcodeone 3) accepted version 2.24"
fi
[ "$(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --modversion kvcodeone)" = 2.24.0 ] ||
    fail "pkg-config --modversion kvcodeone"
[ "$(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --modversion kvcodeone_read)" = 2.24.0 ] ||
    fail "pkg-config --modversion kvcodeone_read"

# The tree moved elsewhere works as it is, but for the assembly's dllmap,
# which names the library where it was installed (checked below).
mcs_kept=$mcs
mcs=
mv "$prefix" "$work/moved"
check_tree "$work/moved" "$work/hosts-moved"
mcs=$mcs_kept

# A staged install: the files under DESTDIR, the paths inside them the
# prefix's own.
DESTDIR=$work/stage cmake --install "$work/build" --prefix /opt/kvcodeone >"$work/stage.log" 2>&1 ||
    { cat "$work/stage.log"; fail "the staged install failed"; }
[ -e "$work/stage/opt/kvcodeone/bin/kvcodeone" ] || fail "the staged install put nothing under DESTDIR"
if [ -n "$mcs" ]; then
    grep -q "target=\"/opt/kvcodeone/$libdir/libkvcodeone.so.2\"" \
        "$work/stage/opt/kvcodeone/lib/mono/kvcodeone/KvCodeOne.dll.config" ||
        fail "the staged dllmap does not name the library at its final place"
    grep -q "target=\"$prefix/$libdir/libkvcodeone.so.2\"" "$work/moved/lib/mono/kvcodeone/KvCodeOne.dll.config" ||
        fail "the dllmap does not name the installed library"
fi
[ -n "$(find "$work/stage/opt/kvcodeone" -path '*/kvcodeone/__init__.py')" ] || fail "the staged install has no Python package"

echo "install test: a library-only build installs; find_package, pkg-config (writer and reader), the command," \
    "the manual page, Python${python:+ ($python)} and C#${mcs:+ (Mono)} work from the tree, moved too"
