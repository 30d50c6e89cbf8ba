# The font files of the WebAssembly build: scripts/make-web-fonts.py cuts them from Debian's Noto
# fonts (fonts-noto-core, fonts-noto-cjk) with fontTools (python3-fonttools), keeping the glyphs of
# every text the game ships and a small fallback for text from outside. They are made at build time
# and never committed; the web build ships them (build-web/fonts/) and the native tests check them
# (build/web-fonts/, tests/backends/bundled_fonts/web_fonts_test.cpp).
#
#   flick_web_fonts(TARGET OUT_DIR)   a target that writes them into OUT_DIR when an input changed;
#                                     the files' paths are left in TARGET_files
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(flick_web_fonts target out_dir)
  set(assets ${PROJECT_SOURCE_DIR}/assets)
  # The files the font assets name (their "file_hint").
  file(GLOB font_assets CONFIGURE_DEPENDS ${assets}/fonts/*.font)
  set(names)
  set(sources)
  foreach(asset IN LISTS font_assets)
    file(READ ${asset} text)
    string(JSON hint ERROR_VARIABLE no_hint GET "${text}" file_hint)
    if(NOT hint OR hint IN_LIST names)
      continue()
    endif()
    file(GLOB_RECURSE found /usr/share/fonts/*/${hint})
    if(NOT found)
      message(FATAL_ERROR "font file ${hint} is not installed (fonts-noto-core, fonts-noto-cjk; scripts/setup.sh installs them)")
    endif()
    list(GET found 0 source)
    list(APPEND names ${hint})
    list(APPEND sources ${source})
  endforeach()
  list(TRANSFORM names PREPEND ${out_dir}/ OUTPUT_VARIABLE outputs)
  # Every file whose text the fonts must draw.
  file(GLOB_RECURSE texts CONFIGURE_DEPENDS ${assets}/tables/*.csv ${assets}/scenes/*.scene
       ${assets}/templates/*.template ${assets}/promotion/*.tsv ${assets}/promotion/*.json)
  add_custom_command(OUTPUT ${outputs}
                     COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/make-web-fonts.py --out ${out_dir}
                             --assets ${assets}
                     DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-web-fonts.py ${font_assets} ${texts} ${sources}
                     COMMENT "Cutting the web build's fonts into ${out_dir}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outputs})
  set(${target}_files ${outputs} PARENT_SCOPE)
endfunction()
