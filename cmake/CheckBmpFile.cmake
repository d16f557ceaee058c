# cmake -DBMP=file.bmp -P CheckBmpFile.cmake: fails unless the file is a
# well-formed uncompressed BMP: the "BM" signature, a file size field equal
# to the file's size, a 40-byte info header, pixels that start inside the
# file and rows enough for the width, height and bit count it declares.
file(SIZE "${BMP}" actual)
file(READ "${BMP}" bytes LIMIT 54 HEX)
function(field offset length out)
  set(value 0)
  math(EXPR last "${offset} + ${length} - 1")
  foreach(i RANGE ${last} ${offset} -1)
    math(EXPR at "${i} * 2")
    string(SUBSTRING "${bytes}" ${at} 2 byte)
    math(EXPR value "(${value} << 8) + 0x${byte}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()
string(SUBSTRING "${bytes}" 0 4 signature)
field(2 4 size)
field(10 4 offset)
field(14 4 header)
field(18 4 width)
field(22 4 height)
field(28 2 bits)
math(EXPR rows "((${width} * ${bits} + 31) / 32) * 4 * ${height}")
math(EXPR needed "${offset} + ${rows}")
if(NOT signature STREQUAL "424d" OR NOT size EQUAL actual OR NOT header EQUAL 40 OR needed GREATER actual
   OR width EQUAL 0 OR height EQUAL 0)
  message(FATAL_ERROR "${BMP}: not a well-formed BMP (size ${size} of ${actual}, header ${header}, "
                      "${width} x ${height} x ${bits}, pixels at ${offset})")
endif()
message(STATUS "${BMP}: ${width} x ${height} pixels, ${bits} bits per pixel")
