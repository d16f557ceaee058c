# cmake -DNM=... -DLIBRARY=... -P CheckNoReference.cmake
#
# The shipped library holds the product encoder only: the step encoder the
# tests hold it to stays in the tests.
execute_process(COMMAND ${NM} -C ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
foreach(name AsciiStep C40TextStep DecimalStep EdiStep ByteStep EncodeModesByStep EncodeCodewordsReference
             ChooseModeReference)
  if(symbols MATCHES "${name}")
    message(FATAL_ERROR "${LIBRARY} holds ${name}, which belongs to the tests")
  endif()
endforeach()
if(NOT symbols MATCHES "EncodeAfterHeader")
  message(FATAL_ERROR "${LIBRARY} holds no encoder: the check looks at the wrong file")
endif()
