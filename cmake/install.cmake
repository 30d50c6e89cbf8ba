# Installing: `cmake --install BUILD --prefix P` lays the game out under any prefix, and `cpack -G DEB`
# (from BUILD) packs the same files into two Debian packages in the Debian game layout.
#
#   cmake --install (P)                          the Debian packages (P = /usr)
#   P/bin/flickgame                              /usr/games/flickgame (cmake/deb-layout.cmake moves it)
#   P/lib/flickgame/libflick_*.so                the modules it opens on first use (platform/system/module.h):
#                                                window, curl, fontconfig, png
#   P/share/games/flickgame/assets/              scenes, templates, tables, textures, audio, settings
#   P/share/applications/flickgame.desktop       the menu entry
#   P/share/icons/hicolor/{NxN,scalable}/apps/   the icon
#   P/share/metainfo/ID.metainfo.xml             the AppStream entry
#   P/share/man/man6/flickgame.6.gz              the manual page
#   P/share/doc/flickgame/                       copyright, changelog.gz, settings.json.example
#   -                                            /etc/flickgame/settings.json ({}) and settings.json.example
#                                                beside it, the publisher's (conffiles, kept on upgrade)
#   P/bin/flickgame-services                     the leaderboard service (its own package)
#   P/share/flickgame-services/services.json     its boards and achievements (--config)
#   P/share/flickgame-services/redis.conf        a durable Redis for it (append-only file)
#   P/share/man/man1/flickgame-services.1.gz, P/share/doc/flickgame-services/
#   P/share/doc/flickgame-services/examples/     its systemd unit, its config, an nginx site in front;
#                                                the package: /lib/systemd/system/flickgame-services.service
#                                                and /etc/flickgame-services/services.json (a conffile)
#
# The game finds its assets and modules from its own folder (../share/games/flickgame/assets and
# ../lib/flickgame, the same from bin/ and from games/), so the prefix needs no rebuild. Its data is
# in share/games/flickgame, never in share/flickgame: under P = ~/.local that is where the player's
# save lives ($XDG_DATA_HOME/flickgame), which an install must never share. The modules go to
# lib/flickgame whatever CMAKE_INSTALL_LIBDIR says; they are the game's own, so no ldconfig.
include(GNUInstallDirs)

# What a publisher fills in before building the packages (cmake -DFLICK_HOMEPAGE=...).
set(FLICK_HOMEPAGE "https://flickgame.example/" CACHE STRING
    "The game's home page (https): the packages' Homepage field and the AppStream entry")
set(FLICK_SCREENSHOT_URL "https://flickgame.example/screenshots/lobby.png" CACHE STRING
    "A screenshot of the game on the web (https), for the AppStream entry")
set(FLICK_PACKAGE_MAINTAINER "Flickgame developers <games@flickgame.example>" CACHE STRING
    "The packages' Maintainer: NAME <EMAIL>")
foreach(address FLICK_HOMEPAGE FLICK_SCREENSHOT_URL)
  if(NOT ${address} MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?(/[^ \"<>]*)?$")
    message(FATAL_ERROR "${address} must be an https address, got \"${${address}}\"")
  endif()
endforeach()
# The game's bundle identifier (Global_GameData's APPID) names its AppStream entry.
set(FLICK_APP_ID com.marlwoods.qvt)

set(FLICK_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/games/flickgame)
set(FLICK_INSTALL_ASSETS_DIR ${FLICK_INSTALL_DATA_DIR}/assets)
set(FLICK_INSTALL_MODULE_DIR lib/flickgame)
cmake_path(RELATIVE_PATH FLICK_INSTALL_ASSETS_DIR BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR} OUTPUT_VARIABLE
           flick_assets_from_bin)
target_compile_definitions(flickgame PRIVATE FLICK_INSTALLED_ASSETS_DIR="${flick_assets_from_bin}")

# The changelog is the releases' history: its latest entry must be this version, and the AppStream
# entry lists every release it names.
set(FLICK_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FLICK_CHANGELOG})
file(STRINGS ${FLICK_CHANGELOG} flick_changelog_lines REGEX "^(flickgame \\(| -- )")
set(FLICK_APPSTREAM_RELEASES)
set(flick_release_version)
set(flick_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
foreach(line IN LISTS flick_changelog_lines)
  if(line MATCHES "^flickgame \\(([^)]+)\\)")
    set(flick_release_version ${CMAKE_MATCH_1})
    if(NOT DEFINED flick_latest_release)
      set(flick_latest_release ${flick_release_version})
    endif()
  elseif(line MATCHES " -- .*  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    list(FIND flick_months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
    string(LENGTH "${month}" month_digits)
    string(LENGTH "${CMAKE_MATCH_1}" day_digits)
    set(month_text "${month}")
    set(day_text "${CMAKE_MATCH_1}")
    if(month_digits EQUAL 1)
      set(month_text "0${month}")
    endif()
    if(day_digits EQUAL 1)
      set(day_text "0${CMAKE_MATCH_1}")
    endif()
    string(APPEND FLICK_APPSTREAM_RELEASES
           "    <release version=\"${flick_release_version}\" date=\"${CMAKE_MATCH_3}-${month_text}-${day_text}\"/>\n")
  endif()
endforeach()
if(NOT flick_latest_release STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog: the latest entry is ${flick_latest_release}, the project's "
                      "version ${PROJECT_VERSION}: add an entry for it (dch -v ${PROJECT_VERSION})")
endif()
string(STRIP "${FLICK_APPSTREAM_RELEASES}" FLICK_APPSTREAM_RELEASES)
set(FLICK_APPSTREAM_RELEASES "    ${FLICK_APPSTREAM_RELEASES}")

# What the build makes for an install: the AppStream entry with the publisher's addresses, the
# manual pages with the version, and the compressed changelog and pages (gzip -9n: no name or time
# in the header, so the same source gives the same bytes).
set(FLICK_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/flickgame.metainfo.xml.in
               ${FLICK_PACKAGING_DIR}/${FLICK_APP_ID}.metainfo.xml @ONLY)
find_program(FLICK_GZIP gzip REQUIRED)
set(flick_packaging_outputs)
foreach(page flickgame.6 flickgame-services.1)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${page} ${FLICK_PACKAGING_DIR}/${page} @ONLY)
endforeach()
foreach(file ${FLICK_PACKAGING_DIR}/flickgame.6 ${FLICK_PACKAGING_DIR}/flickgame-services.1 ${FLICK_CHANGELOG})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${FLICK_PACKAGING_DIR}/${name}.gz
                     COMMAND ${FLICK_GZIP} -9n -c ${file} > ${FLICK_PACKAGING_DIR}/${name}.gz
                     DEPENDS ${file} VERBATIM)
  list(APPEND flick_packaging_outputs ${FLICK_PACKAGING_DIR}/${name}.gz)
endforeach()
add_custom_target(flick_packaging ALL DEPENDS ${flick_packaging_outputs})

# The game.
install(TARGETS flickgame RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(TARGETS flick_window flick_curl flick_fontconfig flick_png LIBRARY DESTINATION ${FLICK_INSTALL_MODULE_DIR} COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${FLICK_INSTALL_ASSETS_DIR} COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/flickgame.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
# Made from assets/textures/logo.png by scripts/make-icons.py.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/linux/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        COMPONENT game)
install(FILES ${FLICK_PACKAGING_DIR}/${FLICK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT game)
install(FILES ${FLICK_PACKAGING_DIR}/flickgame.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
# Every setting a publisher may set, with its default: copied to /etc/flickgame/settings.json and cut
# down to what they change (the game reads /etc/flickgame whatever the prefix). The package puts it
# beside its own /etc/flickgame/settings.json.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/settings.json.example DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/flickgame
        COMPONENT game)

# The service.
install(TARGETS flickgame-services RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT services)
install(FILES ${PROJECT_SOURCE_DIR}/server/services.json ${PROJECT_SOURCE_DIR}/server/redis.conf
        DESTINATION ${CMAKE_INSTALL_DATADIR}/flickgame-services COMPONENT services)
install(FILES ${FLICK_PACKAGING_DIR}/flickgame-services.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT services)
# The system service's unit and its config, for a publisher to copy (its ExecStart names /usr/bin), and
# the nginx site that ends TLS in front of it; the package puts the first two in /lib/systemd/system and
# /etc/flickgame-services.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/flickgame-services.service ${PROJECT_SOURCE_DIR}/packaging/services.json
              ${PROJECT_SOURCE_DIR}/packaging/nginx-flickgame-services.conf
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/flickgame-services/examples COMPONENT services)

# Both: the licence in Debian's machine-readable form, and the releases' history.
foreach(component game services)
  set(package flickgame)
  if(component STREQUAL services)
    set(package flickgame-services)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${FLICK_PACKAGING_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# Two Debian packages: flickgame (the game) and flickgame-services (the server, which needs none of
# the game's window or audio libraries). cmake/deb-layout.cmake runs on the staged files before they
# are packed: it moves the game to /usr/games, adds the files that live under /etc, and reads the
# libraries every ELF file links with dpkg-shlibdeps (CPack's own reading would also put ldconfig
# into the maintainer scripts, for modules that are no system library). What the game opens by name
# rather than links is listed by hand: the GL and EGL libraries SDL and libepoxy open at run time,
# the fonts fontconfig must find, and xdg-open for the link opener. Packed binaries are stripped
# (the symbols the modules take from the game, cmake/module_exports.cmake, stay in its dynamic table).
set(CPACK_PACKAGE_NAME flickgame)
set(CPACK_PACKAGE_VENDOR "Flickgame developers")
set(CPACK_PACKAGE_CONTACT "${FLICK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${FLICK_HOMEPAGE}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game services)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb-layout.cmake)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME flickgame)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_FLICK_GAME_DEPENDS "libgl1, libegl1, fonts-noto-core, fonts-noto-cjk")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-utils")
# The publisher's settings: dpkg keeps an edited conffile on upgrade (and asks before replacing it
# when the package's own copy changed).
file(WRITE ${FLICK_PACKAGING_DIR}/game/conffiles "/etc/flickgame/settings.json\n/etc/flickgame/settings.json.example\n")
set(CPACK_DEBIAN_GAME_PACKAGE_CONTROL_EXTRA ${FLICK_PACKAGING_DIR}/game/conffiles)
set(CPACK_DEBIAN_GAME_DESCRIPTION
    "flick-football game: swipe the ball into the goal
TOP BINS is a 3D football game played with one finger (or the mouse): swipe
from the ball up towards the goal to flick it in. A longer, quicker swipe
flies harder, and leaning the swipe off vertical sends the ball sideways.
.
A match has three balls, each of which takes two flicks: the first sends it
off, a second while it is still in the air pushes it again. The best score
is kept and goes to the leaderboard, built in or hosted with
flickgame-services. Between matches the lobby dresses the footballer in one
of 23 kits.")
set(CPACK_DEBIAN_SERVICES_PACKAGE_NAME flickgame-services)
set(CPACK_DEBIAN_SERVICES_PACKAGE_SECTION net)
file(WRITE ${FLICK_PACKAGING_DIR}/services/conffiles "/etc/flickgame-services/services.json\n")
set(CPACK_DEBIAN_SERVICES_PACKAGE_CONTROL_EXTRA ${FLICK_PACKAGING_DIR}/services/conffiles)
set(CPACK_DEBIAN_SERVICES_DESCRIPTION
    "leaderboard and achievement server for the TOP BINS game
flickgame-services keeps the boards and achievements of the flick-football
game TOP BINS (package flickgame) so that its players share one leaderboard:
an HTTP/JSON service on SQLite (one machine) or Redis (several instances
behind a load balancer). It can also serve a publisher's promotion content.")
# Read by cmake/deb-layout.cmake.
set(CPACK_FLICK_SHLIBDEPS_FILES
    "game:usr/games/flickgame;game:usr/lib/flickgame/libflick_window.so;game:usr/lib/flickgame/libflick_curl.so;game:usr/lib/flickgame/libflick_fontconfig.so;game:usr/lib/flickgame/libflick_png.so;services:usr/bin/flickgame-services")
include(CPack)
