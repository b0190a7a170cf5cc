# Installs the build into a fresh prefix and runs the installed binary once.
# Run by CTest with BUILD_DIR and PREFIX set.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f bin/talvik share/man/man1/talvik.1.gz share/doc/talvik/copyright
    share/doc/talvik/changelog.gz)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/bin/talvik" 1 290 1480
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
set(want "[0]0-[290]0-[294]0-[441]32-[663]79-[994]150-[1480]255-[16383]255")
if(NOT rc EQUAL 0 OR NOT out STREQUAL want)
  message(FATAL_ERROR "installed talvik gave status ${rc} and '${out}'")
endif()
