# deb-layout.cmake — run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged files of the Debian
# packages, before they are packed; cmake/install.cmake sets it up.
#
# - The game goes to /usr/games, where Debian keeps games (cmake --install keeps bin/: a prefix's
#   bin is what is on PATH). The game finds its assets and modules the same from either.
# - /etc/flickgame: the publisher's settings.json, shipped as {} (it changes nothing), beside the
#   example that lists every setting (a conffile each: cmake/install.cmake).
# - The service's unit goes to /lib/systemd/system and its config to /etc/flickgame-services (a
#   conffile); cmake --install leaves both among the examples, with the nginx site.
# - Depends: what dpkg-shlibdeps reads from each package's ELF files
#   (CPACK_FLICK_SHLIBDEPS_FILES, COMPONENT:PATH), after what is listed by hand.
# - Those ELF files, already stripped by CPack, lose the compiler's .comment section too, as
#   Debian's own packages do.
set(flick_stage "${CPACK_TEMPORARY_DIRECTORY}")

file(MAKE_DIRECTORY "${flick_stage}/game/usr/games")
file(RENAME "${flick_stage}/game/usr/bin/flickgame" "${flick_stage}/game/usr/games/flickgame")
file(REMOVE_RECURSE "${flick_stage}/game/usr/bin")

file(MAKE_DIRECTORY "${flick_stage}/game/etc/flickgame")
file(WRITE "${flick_stage}/game/etc/flickgame/settings.json" "{}\n")
file(RENAME "${flick_stage}/game/usr/share/doc/flickgame/settings.json.example"
     "${flick_stage}/game/etc/flickgame/settings.json.example")

# dpkg-shlibdeps wants to run where a debian/control file is; it reads nothing from it.
set(flick_examples "${flick_stage}/services/usr/share/doc/flickgame-services/examples")
file(MAKE_DIRECTORY "${flick_stage}/services/lib/systemd/system" "${flick_stage}/services/etc/flickgame-services")
file(RENAME "${flick_examples}/flickgame-services.service"
     "${flick_stage}/services/lib/systemd/system/flickgame-services.service")
file(RENAME "${flick_examples}/services.json" "${flick_stage}/services/etc/flickgame-services/services.json")

find_program(flick_objcopy objcopy REQUIRED)
foreach(entry IN LISTS CPACK_FLICK_SHLIBDEPS_FILES)
  string(REPLACE ":" "/" file "${entry}")
  execute_process(COMMAND ${flick_objcopy} --remove-section=.comment "${flick_stage}/${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objcopy could not remove .comment from ${file}")
  endif()
endforeach()

set(flick_shlibdeps_dir "${CPACK_TOPLEVEL_DIRECTORY}/flick-shlibdeps")
file(MAKE_DIRECTORY "${flick_shlibdeps_dir}/debian")
file(WRITE "${flick_shlibdeps_dir}/debian/control" "")
foreach(component game services)
  set(files)
  foreach(entry IN LISTS CPACK_FLICK_SHLIBDEPS_FILES)
    if(entry MATCHES "^${component}:(.*)$")
      list(APPEND files "-e${flick_stage}/${component}/${CMAKE_MATCH_1}")
    endif()
  endforeach()
  execute_process(COMMAND dpkg-shlibdeps -O --ignore-missing-info ${files}
                  WORKING_DIRECTORY "${flick_shlibdeps_dir}"
                  OUTPUT_VARIABLE shlibdeps ERROR_VARIABLE shlibdeps_error RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed OR NOT shlibdeps MATCHES "^shlibs:Depends=(.*)$")
    message(FATAL_ERROR "dpkg-shlibdeps failed for ${component}: ${shlibdeps_error}")
  endif()
  string(TOUPPER ${component} upper)
  set(depends "${CMAKE_MATCH_1}")
  if(CPACK_FLICK_${upper}_DEPENDS)
    set(depends "${CPACK_FLICK_${upper}_DEPENDS}, ${depends}")
  endif()
  set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS "${depends}")
endforeach()
file(REMOVE_RECURSE "${flick_shlibdeps_dir}")
