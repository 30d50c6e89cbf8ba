# Installing: `cmake --install BUILD --prefix P` lays the game out where a Linux desktop finds it, and
# `cpack -G DEB` (from BUILD) packs the same files into Debian packages.
#
#   P/bin/flickgame                            the game; it finds the two folders below from its own place
#   P/lib/flickgame/libflick_*.so              the modules it opens on first use (platform/module.h):
#                                              window, curl, fontconfig, png
#   P/share/flickgame/assets/                  scenes, templates, tables, textures, audio, settings
#   P/share/applications/flickgame.desktop     the menu entry
#   P/share/icons/hicolor/NxN/apps/flickgame.png
#   P/bin/flickgame-services                   the leaderboard service
#   P/share/flickgame-services/services.json   its boards and achievements (--config)
#
# The modules go to lib/flickgame whatever CMAKE_INSTALL_LIBDIR says (lib/x86_64-linux-gnu on
# Debian): module.h looks in ../lib/flickgame beside the executable.
include(GNUInstallDirs)

set(FLICK_INSTALL_ASSETS_DIR ${CMAKE_INSTALL_DATADIR}/flickgame/assets)
set(FLICK_INSTALL_MODULE_DIR lib/flickgame)
# The installed game looks for its assets relative to its own folder, so that the prefix chosen at
# install time (or a package's /usr) needs no rebuild.
cmake_path(RELATIVE_PATH FLICK_INSTALL_ASSETS_DIR BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR} OUTPUT_VARIABLE
           flick_assets_from_bin)
target_compile_definitions(flickgame PRIVATE FLICK_INSTALLED_ASSETS_DIR="${flick_assets_from_bin}")

install(TARGETS flickgame RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(TARGETS flick_window flick_curl flick_fontconfig flick_png LIBRARY DESTINATION ${FLICK_INSTALL_MODULE_DIR} COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${FLICK_INSTALL_ASSETS_DIR} COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/flickgame.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
# Made from assets/textures/logo.png by scripts/make-icons.py.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/linux/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        COMPONENT game)

install(TARGETS flickgame-services RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT services)
install(FILES ${PROJECT_SOURCE_DIR}/server/services.json DESTINATION ${CMAKE_INSTALL_DATADIR}/flickgame-services
        COMPONENT services)

# Two Debian packages: flickgame (the game) and flickgame-services (the server, which needs none of
# the game's window or audio libraries). dpkg-shlibdeps reads every ELF file of a package, the
# modules included, so the libraries they link (SDL2, GL, libcurl, ...) are declared. What the game
# opens by name rather than links is listed by hand: the GL and EGL libraries SDL and libepoxy open
# at run time, the fonts fontconfig must find, and xdg-open for the link opener. Packed binaries
# are stripped (the symbols the modules take from the game, cmake/module_exports.cmake, stay in its
# dynamic table).
set(CPACK_PACKAGE_NAME flickgame)
set(CPACK_PACKAGE_VENDOR "Flickgame developers")
set(CPACK_PACKAGE_CONTACT "Flickgame developers <games@flickgame.example>")
set(CPACK_PACKAGE_VERSION "0.1.0")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D flick football game")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game services)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME flickgame)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "libgl1, libegl1, fonts-noto-core, fonts-noto-cjk")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-utils")
set(CPACK_DEBIAN_GAME_DESCRIPTION "3D flick football game\n Flick the ball past the keeper: five balls a match, the best score stays.")
set(CPACK_DEBIAN_SERVICES_PACKAGE_NAME flickgame-services)
set(CPACK_DEBIAN_SERVICES_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVICES_DESCRIPTION "Leaderboard and achievement service for Flickgame\n An HTTP/JSON server on SQLite (one machine) or Redis (several instances).")
include(CPack)
