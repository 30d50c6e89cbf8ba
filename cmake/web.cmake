# The WebAssembly build, configured by scripts/build-web.sh with Emscripten's CMake toolchain and a
# prefix of libraries built from Debian's sources (FLICK_WEB_PREFIX). Included by CMakeLists.txt in
# place of the desktop's package lookups; flick_web_targets() makes the executables.
#
#   build-web/flickgame-node.js + .wasm   the game under Node: the headless command line, the real
#                                         file system (NODERAWFS), the assets folder of the source tree
#   build-web/fonts/                      the font files the assets name, cut to the glyphs the game can
#                                         show (cmake/web-fonts.cmake), for the bundled font lookup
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
endfunction()
