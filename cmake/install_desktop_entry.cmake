# Run by the install: the desktop entry from TALLOWMERE_DESKTOP_TEMPLATE into each of
# TALLOWMERE_DESKTOP_FOLDERS (relative ones under the install's prefix), running the program by
# the path this install puts it at, so that the entry works whatever PATH holds. Written where
# the install writes, never into the build folder.
set(TALLOWMERE_EXEC "${CMAKE_INSTALL_PREFIX}/bin/tallowmere")
foreach(folder IN LISTS TALLOWMERE_DESKTOP_FOLDERS)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  set(entry "$ENV{DESTDIR}${folder}/tallowmere.desktop")
  message(STATUS "Installing: ${entry}")
  configure_file("${TALLOWMERE_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
endforeach()
