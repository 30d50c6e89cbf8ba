# module_exports.cmake — run as `cmake -DNM=... -DOUTPUT=... -DMODULES="a.so|b.so" -P module_exports.cmake`.
# Writes the linker's dynamic list of the game: every symbol the modules (platform/system/module.h) leave
# undefined, so that the executable exports what they use of it and nothing else. Symbols the
# executable does not define (the C library's, SDL's, ...) are ignored by the linker; versioned
# names (memcpy@GLIBC_2.14) never come from the game and are left out. The file is rewritten only
# when the list changes, so that the game is relinked only then.
set(names)
string(REPLACE "|" ";" MODULES "${MODULES}")
foreach(module IN LISTS MODULES)
  execute_process(COMMAND ${NM} -D --undefined-only --format=posix ${module} OUTPUT_VARIABLE out
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${module}")
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^ @]+ [Uw]" entry "${line}")
    if(entry)
      string(REGEX REPLACE " [Uw]$" "" name "${entry}")
      list(APPEND names "${name}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  ${name};\n")
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
