# Installation and the Debian package: cmake --build build --target package.
#
# A packager names the maintainer:
#   cmake -S . -B build -DTALVIK_MAINTAINER="Name <address>"

include(GNUInstallDirs)

if(NOT DEFINED CACHE{TALVIK_MAINTAINER})
  message(WARNING "TALVIK_MAINTAINER is not set: the Debian package will "
    "name the placeholder maintainer \"talvik packager "
    "<packager@localhost>\"; set -DTALVIK_MAINTAINER=\"Name <address>\"")
endif()
set(TALVIK_MAINTAINER "talvik packager <packager@localhost>" CACHE STRING
  "Maintainer of the Debian package, as \"Name <address>\"")

# One time stamp for everything the package holds, taken from the last
# commit, so that two builds of one commit give the same bytes.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git log -1 --format=%ct
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
endif()

# The changelog and the copyright file are written when CMake configures;
# a change of NEWS or LICENSE makes the next build configure again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/NEWS ${PROJECT_SOURCE_DIR}/LICENSE)

# The Debian changelog, written from NEWS: "talvik X.Y.Z -- date" heads
# each release, its items follow.
file(STRINGS NEWS news_lines)
set(changelog "")
set(release_date "")
foreach(line IN LISTS news_lines)
  if(line MATCHES "^talvik ([0-9.]+) -- (.*)$")
    set(release "${CMAKE_MATCH_1}")
    set(next_date "${CMAKE_MATCH_2}")
    if(release_date)
      string(REGEX REPLACE "\n+$" "\n" changelog "${changelog}")
      string(APPEND changelog "\n -- ${TALVIK_MAINTAINER}  ${release_date}\n\n")
    endif()
    string(APPEND changelog "talvik (${release}) unstable; urgency=medium\n")
    set(release_date "${next_date}")
  else()
    string(APPEND changelog "${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "\n+$" "\n" changelog "${changelog}")
string(APPEND changelog "\n -- ${TALVIK_MAINTAINER}  ${release_date}\n")
file(WRITE ${PROJECT_BINARY_DIR}/doc/changelog "${changelog}")

# The copyright file in Debian's machine-readable format, from LICENSE.
file(READ LICENSE license)
string(REGEX REPLACE "^Copyright \\(c\\) ([^\n]*)\n\n" "" license_text "${license}")
set(license_holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" license_text " ${license_text}")
string(REGEX REPLACE "\n$" "" license_text "${license_text}")
file(WRITE ${PROJECT_BINARY_DIR}/doc/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: talvik

Files: *
Copyright: ${license_holder}
License: ISC
${license_text}
")

# Compressed without a name or time stamp in the header.
set(compressed_man ${PROJECT_BINARY_DIR}/doc/talvik.1.gz)
set(compressed_changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${compressed_man}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/tool/talvik.1 > ${compressed_man}
  DEPENDS tool/talvik.1 VERBATIM)
add_custom_command(OUTPUT ${compressed_changelog}
  COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/doc/changelog > ${compressed_changelog}
  DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog VERBATIM)
add_custom_target(compressed_docs ALL
  DEPENDS ${compressed_man} ${compressed_changelog})

install(TARGETS talvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${compressed_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${compressed_changelog} ${PROJECT_BINARY_DIR}/doc/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A static build's release is the binary itself, named with the version
# and the machine, and its SHA-256 sum beside it:
#   cmake --build build-musl --target static_binary
if(TALVIK_MUSL)
  set(static_name talvik-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}-linux-musl)
  add_custom_command(OUTPUT ${static_name} ${static_name}.sha256
    COMMAND ${CMAKE_STRIP} -o ${static_name} $<TARGET_FILE:talvik>
    COMMAND ${CMAKE_COMMAND} -E sha256sum ${static_name} > ${static_name}.sha256
    DEPENDS talvik VERBATIM)
  add_custom_target(static_binary DEPENDS ${static_name} ${static_name}.sha256)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvik)
set(CPACK_PACKAGE_CONTACT "${TALVIK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "print a gamma curve as a table line for a scanning front end")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"talvik computes a gamma (tone) curve from up to five numbers (gamma,
shadow, highlight, maxin and maxout) and prints it as one compact line of
sample points, [index]value-[index]value-..., which a scanning front end
takes as its gamma table. Every index and value follows fixed
floating-point rules, so the line is the same to the byte on every
machine. With --fit it writes a line from which the front end builds the
curve rounded to the nearest level at every index; --plot draws the
curve and the front end's table in the terminal.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_STRIP_FILES ON)
# Computed from the binary: libc6 alone, libm being part of it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(source_date_epoch)
  file(WRITE ${PROJECT_BINARY_DIR}/cpack_project.cmake
    "set(ENV{SOURCE_DATE_EPOCH} ${source_date_epoch})\n")
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project.cmake)
endif()
include(CPack)
