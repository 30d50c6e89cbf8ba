# The WebAssembly build, configured by scripts/build-web.sh with Emscripten's CMake toolchain and a
# prefix of libraries built from Debian's sources (FLICK_WEB_PREFIX). Included by CMakeLists.txt in
# place of the desktop's package lookups; flick_web_targets() makes the executables.
#
#   build-web/flickgame-node.js + .wasm   the game under Node: the headless command line, the real
#                                         file system (NODERAWFS), the assets folder of the source tree
#   build-web/fonts/                      the font files the assets name, cut to the glyphs the game can
#                                         show (cmake/web-fonts.cmake), for the bundled font lookup
#   build-web/flickgame.js + .wasm        the game in a browser page: its window on WebGL 2
#   build-web/flickgame.data (+ .data.js) the assets and the fonts, downloaded by the page
#   build-web/www/                        the player's page, ready to host (web/build-page.py)
#   build-web/www-test/                   the same beside the test page (web/README.md)
if(NOT FLICK_WEB_PREFIX)
  list(GET CMAKE_FIND_ROOT_PATH 0 FLICK_WEB_PREFIX)
endif()
set(FLICK_WEB_PREFIX "${FLICK_WEB_PREFIX}" CACHE PATH "The libraries built for WebAssembly (scripts/build-web.sh)")

# pkg-config sees the prefix only, also when the build re-runs CMake by itself (outside emcmake).
set(ENV{PKG_CONFIG_LIBDIR} "${FLICK_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Exceptions are off in Emscripten unless asked for; emcc 3.1.6's libc++ keeps the coroutine types
# in <experimental/coroutine>, which cmake/web-include/coroutine brings into std.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web-include)

# Header-only libraries from their Debian packages (linked into the prefix's include folder by
# build-web.sh, so that no other system header is seen).
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${FLICK_WEB_PREFIX}/include)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 INTERFACE ${FLICK_WEB_PREFIX}/include)
# No threads: a WebAssembly page runs the game on one thread (std::mutex and call_once still work).
add_library(Threads::Threads INTERFACE IMPORTED)

include(${CMAKE_CURRENT_LIST_DIR}/web-fonts.cmake)

function(flick_web_targets)
  # Node, with the host's file system as the game's (no preloading; --prefs FILE is a real file).
  add_executable(flickgame-node src/app/main.cpp)
  target_compile_definitions(flickgame-node PRIVATE FLICK_DEFAULT_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
  target_link_libraries(flickgame-node PRIVATE flick_app flick_game flick_platform ${FLICK_BACKEND_TARGETS})
  target_link_options(flickgame-node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0
                      -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
                      -sFETCH=1 "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/src/app/web/node_pre.js")
  set_target_properties(flickgame-node PROPERTIES SUFFIX ".js" LINK_DEPENDS ${PROJECT_SOURCE_DIR}/src/app/web/node_pre.js)
  # emcc's JavaScript optimiser needs Debian's node-acorn, also when the build is run by hand.
  set_property(TARGET flickgame-node PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

  # The font files the font assets name, cut to the glyphs the game can show (cmake/web-fonts.cmake).
  flick_web_fonts(flick_web_fonts ${CMAKE_BINARY_DIR}/fonts)

  # The browser: the game with its window, linked in as the static "window" module, the page's
  # data folder kept in IndexedDB.
  file(GLOB window_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/app/window/*.cpp)
  list(REMOVE_ITEM window_sources ${PROJECT_SOURCE_DIR}/src/app/window/desktop_window.cpp)
  add_executable(flickgame src/app/web/browser_main.cpp src/app/web/web_window.cpp ${window_sources})
  target_link_libraries(flickgame PRIVATE flick_app flick_game flick_platform ${FLICK_BACKEND_TARGETS}
                                          ${FLICK_WINDOW_TARGETS})
  set(browser_pre_js ${PROJECT_SOURCE_DIR}/src/app/web/browser_pre.js
                     ${PROJECT_SOURCE_DIR}/src/backends/web_store/web_store.js)
  set(pre_js_options)
  foreach(file IN LISTS browser_pre_js)
    list(APPEND pre_js_options "SHELL:--pre-js ${file}")
  endforeach()
  target_link_options(flickgame PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
                      -sFETCH=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFORCE_FILESYSTEM=1
                      "-sEXPORTED_RUNTIME_METHODS=['FS']"
                      # SDL2's Emscripten audio calls these from its JavaScript (a port build would add them).
                      -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/src/app/web/sdl_library_functions.json
                      ${pre_js_options})
  set_target_properties(flickgame PROPERTIES SUFFIX ".js" LINK_DEPENDS "${browser_pre_js}")
  set_property(TARGET flickgame PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

  # The assets and the fonts, in one package the page downloads and Emscripten's loader unpacks
  # into /assets and /fonts before the game starts.
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/flickgame.data ${CMAKE_BINARY_DIR}/flickgame.data.js
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py
            flickgame.data --preload ${PROJECT_SOURCE_DIR}/assets@/assets ${CMAKE_BINARY_DIR}/fonts@/fonts
            --js-output=flickgame.data.js --no-node
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS ${asset_files} ${flick_web_fonts_files} flick_web_fonts
    VERBATIM)
  add_custom_target(flick_web_data DEPENDS ${CMAKE_BINARY_DIR}/flickgame.data)

  # The pages: build-web/www (the player's) and build-web/www-test (the same and the test page),
  # every file but the pages themselves named by its content's hash.
  file(GLOB page_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
  set(icon_folder ${PROJECT_SOURCE_DIR}/packaging/linux/icons/hicolor)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/www/index.html ${CMAKE_BINARY_DIR}/www-test/test.html
    COMMAND python3 ${PROJECT_SOURCE_DIR}/web/build-page.py --build ${CMAKE_BINARY_DIR} --icons ${icon_folder}
            --version ${PROJECT_VERSION}
    DEPENDS ${page_sources} flickgame ${CMAKE_BINARY_DIR}/flickgame.data ${CMAKE_BINARY_DIR}/flickgame.data.js
            ${icon_folder}/256x256/apps/flickgame.png ${icon_folder}/512x512/apps/flickgame.png
            $<TARGET_FILE:flickgame>
    VERBATIM)
  add_custom_target(flick_web_page ALL DEPENDS ${CMAKE_BINARY_DIR}/www/index.html ${CMAKE_BINARY_DIR}/www-test/test.html)
endfunction()
