# Install rules and the Debian package.
#
# `cmake --install build [--prefix P]` (or DESTDIR=...) lays the game out as a desktop application:
#   bin/zigarden, bin/zigarden-sim
#   share/zigarden/                              the generated resources (build/Resources, without the
#                                                desktop icons and assetgen's marker)
#   share/applications/ID.desktop                the menu entry
#   share/icons/hicolor/{48x48,128x128,256x256}/apps/ID.png, .../scalable/apps/ID.svg
#   share/metainfo/ID.metainfo.xml               the software centre's description
# where ID is ZG_APP_ID, the one reverse-domain name of the game. The executables find share/zigarden
# relative to their own prefix, so any prefix works. `cpack -G DEB` (scripts/package) packs the same
# tree under /usr, its dependencies read from the libraries the executables link (dpkg-shlibdeps) plus
# the fonts the labels are drawn in; build-time tools (assetgen, tests, benchmarks) are not installed.
# Depends on: GNUInstallDirs, the targets zigarden and zigarden-sim, the `resources` target.
include(GNUInstallDirs)

set(ZG_APP_ID "org.zigarden.ZiGarden" CACHE STRING "Reverse-domain id of the desktop application")
set(ZG_VERSION "0.1.0" CACHE STRING "Version of the installed game and its package")
set(ZG_SCREENSHOT_URL "https://zigarden.org/screenshots/opening.png" CACHE STRING
    "Address of the screenshot the software centre shows")
set(PROJECT_VERSION ${ZG_VERSION})

set(zg_desktop_out ${PROJECT_BINARY_DIR}/desktop)
configure_file(${PROJECT_SOURCE_DIR}/assets/desktop/zigarden.desktop.in ${zg_desktop_out}/${ZG_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/assets/desktop/zigarden.metainfo.xml.in
               ${zg_desktop_out}/${ZG_APP_ID}.metainfo.xml @ONLY)

foreach(target zigarden zigarden-sim)
  if(TARGET ${target})
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The icons are drawn by assetgen with the rest (assets/pictures/icon.pic) into Resources/desktop/;
# the game never loads them, so they go to the icon theme only.
set(zg_resources ${PROJECT_BINARY_DIR}/Resources)
install(DIRECTORY ${zg_resources}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zigarden
        PATTERN ".assetgen" EXCLUDE PATTERN "desktop" EXCLUDE)
foreach(size 48 128 256)
  install(FILES ${zg_resources}/desktop/icon_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${ZG_APP_ID}.png)
endforeach()
install(FILES ${zg_resources}/desktop/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${ZG_APP_ID}.svg)
install(FILES ${zg_desktop_out}/${ZG_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${zg_desktop_out}/${ZG_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# --- the Debian package ------------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zigarden)
set(CPACK_PACKAGE_VERSION ${ZG_VERSION})
set(CPACK_PACKAGE_VENDOR "Zi Garden")
set(CPACK_PACKAGE_CONTACT "Zi Garden <games@zigarden.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zi Garden (字花园): learn Chinese characters through play")
set(CPACK_PACKAGE_DESCRIPTION "A touch game for young children that teaches Chinese characters:\n stroke-order animations, tracing, spoken characters and short stories with games.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the executables link, as the distribution names their packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time rather than linked: the Chinese font fontconfig gives the labels, and the GL
# drivers behind libEGL/libGLESv2.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libegl-mesa0, libgl1-mesa-dri")
# Only the install rules above: no build-time tools or tests.
set(CPACK_STRIP_FILES ON)
include(CPack)
