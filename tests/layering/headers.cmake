# Fails when a file of a subsystem folder includes a header of the desktop's toolkits (Qt, xcb,
# GLib, GIO, AT-SPI, D-Bus, GTK) or of the platform folders that wrap them: the subsystems see
# the world only through platform/*.h.
#   cmake -DSOURCE=<top of the tree> -P headers.cmake
if(NOT SOURCE)
  message(FATAL_ERROR "headers.cmake: SOURCE is not set")
endif()

set(subsystems filing finder cards app setup notices)
set(forbidden "[<\"](Q[A-Za-z]|xcb/|X11/|glib|gio/|gobject/|atspi|at-spi|dbus|gtk|gdk|platform/qt/|platform/linux/)")

set(found "")
set(scanned 0)
foreach(subsystem IN LISTS subsystems)
  if(NOT IS_DIRECTORY "${SOURCE}/${subsystem}")
    message(FATAL_ERROR "headers.cmake: no folder ${SOURCE}/${subsystem}")
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES false
    "${SOURCE}/${subsystem}/*.h" "${SOURCE}/${subsystem}/*.hpp"
    "${SOURCE}/${subsystem}/*.cpp" "${SOURCE}/${subsystem}/*.cc")
  foreach(file IN LISTS files)
    math(EXPR scanned "${scanned} + 1")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "include[ \t]*${forbidden}")
        file(RELATIVE_PATH name "${SOURCE}" "${file}")
        string(STRIP "${line}" line)
        string(APPEND found "\n  ${name}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(scanned EQUAL 0)
  message(FATAL_ERROR "headers.cmake: no files found under ${SOURCE}")
endif()
if(found)
  message(FATAL_ERROR "A subsystem includes a header of the desktop's toolkits:${found}")
endif()
message(STATUS "${scanned} files of ${subsystems} include no toolkit header")
