# Run by the tests that show a mistake refused by the compiler (lirvo_compile_refusal): compiles
# SOURCE with a target's include paths twice, as it stands, which must compile, and with the macro
# REFUSED defined, which must not, the compiler's errors naming EXPECT. So the test fails when the
# sample itself is broken as well as when the mistake compiles.
string(REPLACE "|" ";" _includes "${INCLUDES}")
set(_flags -std=c++20 -fsyntax-only)
foreach(_dir IN LISTS _includes)
  list(APPEND _flags "-I${_dir}")
endforeach()

execute_process(COMMAND "${CXX}" ${_flags} "${SOURCE}" RESULT_VARIABLE _result OUTPUT_VARIABLE _output
                ERROR_VARIABLE _output)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "the sample ${SOURCE} does not compile as it stands:\n${_output}")
endif()
execute_process(COMMAND "${CXX}" ${_flags} "-D${REFUSED}" "${SOURCE}" RESULT_VARIABLE _result
                OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
if(_result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} with ${REFUSED} compiles: the mistake it plants is not refused")
endif()
string(FIND "${_output}" "${EXPECT}" _named)
if(_named EQUAL -1)
  message(FATAL_ERROR "${SOURCE} with ${REFUSED} fails, but its errors do not name ${EXPECT}:\n${_output}")
endif()
message(STATUS "${SOURCE} with ${REFUSED} is refused, naming ${EXPECT}")
