# Fails when a subsystem library links, directly or through what it links, a library of the
# desktop's toolkits (Qt, xcb, X11, GLib, GIO, AT-SPI, D-Bus, GTK).
#   cmake -DCLOSURES=<file written at configure time> -P links.cmake
# The file sets TALLOWMERE_LAYERING_LIBRARIES (the subsystem libraries) and, for each, the
# variable closure_<library>: every item of its link closure, as tallowmere_link_closure found.
if(NOT EXISTS "${CLOSURES}")
  message(FATAL_ERROR "links.cmake: no closures file '${CLOSURES}'; configure again")
endif()
include("${CLOSURES}")
if(NOT TALLOWMERE_LAYERING_LIBRARIES)
  message(FATAL_ERROR "links.cmake: ${CLOSURES} names no library")
endif()

set(found "")
foreach(library IN LISTS TALLOWMERE_LAYERING_LIBRARIES)
  if(NOT DEFINED closure_${library})
    message(FATAL_ERROR "links.cmake: no closure of ${library}")
  endif()
  foreach(item IN LISTS closure_${library})
    get_filename_component(name "${item}" NAME)
    string(TOLOWER "${name}" name)
    if(item MATCHES "^Qt[0-9]*::" OR
       item MATCHES "^PkgConfig::(XCB|X11|GIO|GLIB|GOBJECT|ATSPI|DBUS|GTK)" OR
       name MATCHES "^(-l)?(lib)?(qt[0-9]|xcb|x11|glib|gio|gobject|gmodule|gthread|atspi|dbus|gtk|gdk)")
      string(APPEND found "\n  ${library}: ${item}")
    endif()
  endforeach()
endforeach()

if(found)
  message(FATAL_ERROR "A subsystem library links a library of the desktop's toolkits:${found}")
endif()
list(LENGTH TALLOWMERE_LAYERING_LIBRARIES count)
message(STATUS "${count} subsystem libraries link no toolkit library")
