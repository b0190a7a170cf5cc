# Fails when the binary needs a shared library besides the C library, its
# mathematics library and the dynamic loader: loading the C++ runtime as
# well would make a run cost ten times as many instructions.
# Run by CTest with BINARY and READELF set.
execute_process(COMMAND "${READELF}" --dynamic "${BINARY}"
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} failed on ${BINARY}: ${rc}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${dynamic}")
if(NOT needed)
  message(FATAL_ERROR "no needed library found in ${BINARY}")
endif()
foreach(entry IN LISTS needed)
  string(REGEX REPLACE "Shared library: \\[(.*)\\]" "\\1" library "${entry}")
  if(NOT library MATCHES "^(libc|libm)\\.so\\.[0-9]+$|^ld-linux")
    message(FATAL_ERROR "${BINARY} needs ${library}")
  endif()
  message(STATUS "needs ${library}")
endforeach()
