# Installs the build into a fresh folder, and fails when a file that the program ships with is
# not there or the installed program does not answer --version without a display or a bus.
#   cmake -DBUILD=<build folder> -DVERSION=<version> -P installed_files.cmake
# The fresh folder lies in $TMPDIR (else /tmp), where whoever runs the tests may write.
foreach(variable BUILD VERSION)
  if(NOT ${variable})
    message(FATAL_ERROR "installed_files.cmake: ${variable} is not set")
  endif()
endforeach()

set(scratch "$ENV{TMPDIR}")
if(NOT scratch)
  set(scratch /tmp)
endif()
string(RANDOM LENGTH 12 suffix)
set(PREFIX "${scratch}/tallowmere-install-${suffix}")
file(MAKE_DIRECTORY "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
  RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  file(REMOVE_RECURSE "${PREFIX}")
  message(FATAL_ERROR "cmake --install failed: ${failed}")
endif()
foreach(file bin/tallowmere share/man/man1/tallowmere.1 share/applications/tallowmere.desktop)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

set(ENV{DISPLAY} "")
set(ENV{DBUS_SESSION_BUS_ADDRESS} "")
execute_process(COMMAND "${PREFIX}/bin/tallowmere" --version
  RESULT_VARIABLE status OUTPUT_VARIABLE printed)
if(NOT status EQUAL 0 OR NOT printed STREQUAL "tallowmere ${VERSION}\n")
  message(FATAL_ERROR "tallowmere --version: status ${status}, printed '${printed}'")
endif()
file(REMOVE_RECURSE "${PREFIX}")
