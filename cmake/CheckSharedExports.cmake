# cmake -DNM=nm -DLIBRARY=libkvcodeone_read.so -DEXPECTED="name;name..." -P CheckSharedExports.cmake
# The shared library defines exactly the expected dynamic symbols: the
# internals linked into it stay hidden.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm -D ${LIBRARY} failed")
endif()
string(REGEX MATCHALL "[^\n]+" rows "${dump}")
set(exports)
foreach(row IN LISTS rows)
  # "address type name": functions and data, not the runtime's weak symbols.
  if(row MATCHES "^[0-9a-fA-F]+ [TDBR] ([^ ]+)$")
    list(APPEND exports ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT exports)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT exports STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} exports [${exports}], expected [${expected}]")
endif()
message(STATUS "exports: ${exports}")
