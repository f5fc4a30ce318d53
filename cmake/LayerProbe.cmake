# Run by the Layers.* tests (lirvo_layer_probe): compiles one include of an
# allowed header and one of a forbidden header with a target's include paths.
# Exits with an error only when the allowed header compiles and the forbidden
# one is not found; the tests are WILL_FAIL, so that error is their pass.
string(REPLACE "|" ";" _includes "${INCLUDES}")
set(_flags -std=c++20 -fsyntax-only)
foreach(_dir IN LISTS _includes)
  list(APPEND _flags "-I${_dir}")
endforeach()
file(MAKE_DIRECTORY "${WORK}")

function(compile header out_result out_output)
  set(_source "${WORK}/probe_${out_result}.cpp")
  file(WRITE "${_source}" "#include \"${header}\"\n")
  execute_process(COMMAND "${CXX}" ${_flags} "${_source}" RESULT_VARIABLE _result OUTPUT_VARIABLE _output
                  ERROR_VARIABLE _output)
  set(${out_result} "${_result}" PARENT_SCOPE)
  set(${out_output} "${_output}" PARENT_SCOPE)
endfunction()

compile("${ALLOWED}" allowed allowedOutput)
if(NOT allowed EQUAL 0)
  message("probe broken: the allowed header ${ALLOWED} does not compile:\n${allowedOutput}")
  return()
endif()
compile("${FORBIDDEN}" forbidden forbiddenOutput)
if(forbidden EQUAL 0)
  message("layer leak: ${FORBIDDEN} compiles with these include paths: ${_includes}")
  return()
endif()
# GCC: "<header>: No such file or directory"; clang: "'<header>' file not found".
string(FIND "${forbiddenOutput}" "${FORBIDDEN}: No such file or directory" _gccMissing)
string(FIND "${forbiddenOutput}" "'${FORBIDDEN}' file not found" _clangMissing)
if(_gccMissing EQUAL -1 AND _clangMissing EQUAL -1)
  message("probe broken: ${FORBIDDEN} failed for another reason than not being found:\n${forbiddenOutput}")
  return()
endif()
message(FATAL_ERROR "as expected, ${FORBIDDEN} is out of reach: ${_includes}")
