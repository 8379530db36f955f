# The Debian package of what the install rules install, as `cpack -G DEB` in a build folder
# makes it (scripts/package makes the release build's): installed under /usr, its libraries'
# packages found by dpkg-shlibdeps, and what the program loads at run time by name listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallowmere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tallowmere developers")
set(CPACK_PACKAGE_CONTACT "The Tallowmere developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "File a dragged item into a deep folder tree")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tallowmere files a file or folder into a deep folder tree while you are still
dragging it from the file manager: pause over a folder, walk down a cascade of
floating cards and release on a row. Nothing is ever overwritten, and the last
drop can be revealed or undone from the panel's tray.
.
It watches Caja, Files (Nautilus) and PCManFM through the desktop's
accessibility service on an X11 session.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by name, which dpkg-shlibdeps cannot see: the QML modules that the windows import,
# Qt's SVG plugins for the icons, the accessibility bus that tells the file manager's folders, and
# Qt's Wayland platform for a Wayland session without XWayland (wayland-client itself is linked).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-shapes, libqt6svg6, at-spi2-core, qt6-wayland")
# PCManFM, a GTK 2 program, shows its folders on the accessibility bus only through these.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libatk-adaptor, libgail-common")
include(CPack)
