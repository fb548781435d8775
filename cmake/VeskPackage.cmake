# The Debian package: the install tree under /usr, made by CPack's DEB generator from the install
# rules. scripts/package runs it on a built tree; nothing here builds anything.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallowmere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The revision is the build number, so each local rebuild is a newer package than the last.
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VESK_BUILD})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Staged through DESTDIR with the real prefix, so the desktop entries name /usr/bin/tallowmere, not the
# staging folder's copy.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(VESK_PACKAGE_MAINTAINER "Tallowmere developers <tallowmere@marovin.gr>"
  CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_CONTACT "${VESK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live instruments around the top edge of the screen and the desktop")
# The synopsis above is the first line; these are the extended description's, under 80 characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tallowmere puts a panel under the top edge of the screen with music, weather,
reminders, a focus timer and the computer's readings; a tray menu; a desktop
bar; a desk pet; a desktop music player; and desktop widgets in a widget host
of its own.")

# The libraries the programs and modules link, from their ELF headers; the fonts the views load by
# path; then the services the program talks to, which it does without when they are not there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The modules under lib/tallowmere are the programs' own; they are not libraries other packages use.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-roboto-unhinted, fonts-jetbrains-mono, fonts-comfortaa")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "evolution-data-server, pulseaudio | pipewire-pulse, bluez, bluez-obexd, \
gstreamer1.0-plugins-good, libcanberra-pulse, sound-theme-freedesktop, qt6-image-formats-plugins")

# The copyright file and the changelog Debian asks of every package, written into the staged tree.
# The icon set is compiled into the programs, so its licence goes with them.
set(VESK_PACKAGE_ICON_LICENSE ${CMAKE_SOURCE_DIR}/third_party/icons/node_modules/@phosphor-icons/core/LICENSE)
if(NOT EXISTS ${VESK_PACKAGE_ICON_LICENSE})
  set(VESK_PACKAGE_ICON_LICENSE ${CMAKE_BINARY_DIR}/npm/node_modules/@phosphor-icons/core/LICENSE)
endif()
set(VESK_PACKAGE_COMMIT "")
find_package(Git QUIET)
set(VESK_PACKAGE_DATE "")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%aD WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE VESK_PACKAGE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short HEAD WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE VESK_PACKAGE_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT VESK_PACKAGE_DATE)
  string(TIMESTAMP VESK_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/package/StageDocuments.cmake.in
  ${CMAKE_BINARY_DIR}/package/StageDocuments.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/package/StageDocuments.cmake)

include(CPack)
