# cmake -DOBJDUMP=... -DDLL=kvcodeone.dll [-DIMPLIB=libkvcodeone.dll.a] [-DWINDRES=...]
#       [-DEXPORTS="sorted names" -DDECORATED="names"] -P CheckDllExports.cmake
# The DLL exports exactly the six operations (or EXPORTS), undecorated; it
# imports only from system DLLs; its import library resolves the decorated
# stdcall names that a host compiled with the header refers to; its version
# resource says 2.24.
set(expected_exports
  KvCodeOneWrite KvCodeOneWriteBitmap KvCodeOneWriteDIB
  KvCodeOneWriteGetSize KvCodeOneWriteGetVersion KvCodeOneWriteInit)
set(expected_decorated
  _KvCodeOneWrite@8 _KvCodeOneWriteBitmap@12 _KvCodeOneWriteDIB@12
  _KvCodeOneWriteGetSize@8 _KvCodeOneWriteGetVersion@0 _KvCodeOneWriteInit@8)
if(DEFINED EXPORTS)
  set(expected_exports ${EXPORTS})
  set(expected_decorated ${DECORATED})
endif()
set(system_dlls KERNEL32.dll GDI32.dll msvcrt.dll USER32.dll ADVAPI32.dll)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump -p ${DLL} failed")
endif()

# The names follow "[Ordinal/Name Pointer] Table", one "\t[   0] Name" a row.
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" names_at)
if(names_at EQUAL -1)
  message(FATAL_ERROR "${DLL} has no export names")
endif()
string(SUBSTRING "${dump}" ${names_at} -1 names)
# Brackets would confuse CMake's lists: rows become "\t    0  Name".
string(REPLACE "[" " " names "${names}")
string(REPLACE "]" " " names "${names}")
string(REGEX MATCH "Table\n(\t +[0-9]+ +[^\n]+\n)+" names "${names}")
string(REGEX MATCHALL "\t +[0-9]+ +[^\n]+" rows "${names}")
set(exports)
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\t +[0-9]+ +" "" name "${row}")
  string(STRIP "${name}" name)
  list(APPEND exports ${name})
endforeach()
list(SORT exports)
if(NOT exports STREQUAL expected_exports)
  message(FATAL_ERROR "exports are [${exports}], expected [${expected_exports}]")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(STRIP "${dll}" dll)
  list(FIND system_dlls ${dll} known)
  if(known EQUAL -1)
    message(FATAL_ERROR "the DLL needs ${dll}, which Windows does not ship")
  endif()
endforeach()

if(DEFINED WINDRES)
  execute_process(COMMAND ${WINDRES} -i ${DLL} -O rc OUTPUT_VARIABLE resources RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT resources MATCHES "FILEVERSION 2, 24, 0, 0")
    message(FATAL_ERROR "${DLL} has no version resource 2.24")
  endif()
endif()
if(DEFINED IMPLIB)
  execute_process(COMMAND ${OBJDUMP} -t ${IMPLIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump -t ${IMPLIB} failed")
  endif()
  foreach(name IN LISTS expected_decorated)
    string(FIND "${symbols}" " ${name}\n" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "the import library lacks ${name}")
    endif()
  endforeach()
endif()
message(STATUS "exports: ${exports}")
