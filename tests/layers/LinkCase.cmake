cmake_minimum_required(VERSION 3.25)

# Run by Layers.Links.<case> and Layers.Opened.<case>: copies the fixture project (links/) into a
# fresh folder of its own under WORK (two runs of one case at once never share one), each file
# without its ".in", with the case's one change: a link (FROM links TO), a compile option (FROM
# compiles with OPTION), a planted source (PLANT: a file of plants/, put in the folder INTO as
# Planted.cpp, "@PLANTED_SOURCE@" in it the copy's own root; several, comma-separated, as Planted2.cpp...), a symlink (SYMLINK: "path=target"),
# a private row in place of the project's (ROW: "folder=the folders that may link it").
# The folder goes when the case passes and stays, named, when it fails. A configure case expects configure to stop with a sentence matching
# EXPECT, or to pass when EXPECT is empty; never a recursion, never a stack of calls in place of the
# rule. An opened case (OPENED set) builds the planted tree, which compiles, and expects the check
# of what the compiler opened (scripts/layer-includes on the build) to say EXPECT, or nothing; with
# OPENED "system-calls", the check of what the libraries define and need (scripts/system-calls). A
# source of another folder's may be added to a target (SOURCES: "target=source"), or built in an
# OBJECT library of its folder whose objects it takes in ("target=object-library:source").
file(MAKE_DIRECTORY "${WORK}")
string(TIMESTAMP _now "%Y%m%d%H%M%S")
foreach(_try RANGE 100)
  string(RANDOM LENGTH 8 _name)
  set(_run "${WORK}/run-${_now}-${_name}")
  if(NOT EXISTS "${_run}")
    break()
  endif()
endforeach()
file(MAKE_DIRECTORY "${_run}")
set(WORK "${_run}")
set(_source "${WORK}/source")
file(GLOB_RECURSE _templates RELATIVE "${CMAKE_CURRENT_LIST_DIR}/links" "${CMAKE_CURRENT_LIST_DIR}/links/*.in")
foreach(_template IN LISTS _templates)
  if(_template MATCHES "^plants/")
    continue()
  endif()
  string(REGEX REPLACE "\\.in$" "" _file "${_template}")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/links/${_template}" "${_source}/${_file}" COPYONLY)
endforeach()
if(PLANT)
  # Several plants, "a.cpp,b.cpp": the first Planted.cpp, the next Planted2.cpp, and so on.
  set(PLANTED_SOURCE "${_source}")
  string(REPLACE "," ";" _plants "${PLANT}")
  set(_number "")
  foreach(_plant IN LISTS _plants)
    configure_file("${CMAKE_CURRENT_LIST_DIR}/links/plants/${_plant}.in" "${_source}/${INTO}/Planted${_number}.cpp" @ONLY)
    if(NOT _number)
      set(_number 1)
    endif()
    math(EXPR _number "${_number} + 1")
  endforeach()
endif()
if(SYMLINK)
  # "path=target": a header of one folder that is a symlink to another's.
  string(REGEX MATCH "^([^=]+)=(.+)$" _ "${SYMLINK}")
  file(CREATE_LINK "${CMAKE_MATCH_2}" "${_source}/${CMAKE_MATCH_1}" SYMBOLIC)
endif()
set(_extra)
# "genex:1:lirvo_hotel" is the link written inside a generator expression, "$<1:lirvo_hotel>" (the
# suite's add_test would read one itself).
if(TO MATCHES "^genex:(.+)$")
  set(TO "$<${CMAKE_MATCH_1}>")
endif()
if(FROM AND TO)
  list(APPEND _extra "-DLIRVO_EXTRA_LINKS_${FROM}=${TO}")
endif()
if(ROW)
  list(APPEND _extra "-DLIRVO_CASE_PRIVATE_ROW=${ROW}")
endif()
# "target=source": a source added to the target, "<source>" the copy's root; "objects:T" stands for
# $<TARGET_OBJECTS:T> (the suite's add_test would read one itself).
if(SOURCES MATCHES "^([^=]+)=(.+)$")
  set(_target "${CMAKE_MATCH_1}")
  string(REPLACE "<source>" "${_source}" _added "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "^objects:(.+)$" "$<TARGET_OBJECTS:\\1>" _added "${_added}")
  if(_added MATCHES "^object-library:(.+)$")
    # "object-library:file": the file built in an OBJECT library of the target's folder, whose
    # objects the target takes in.
    list(APPEND _extra "-DLIRVO_EXTRA_OBJECTS_${_target}=${CMAKE_MATCH_1}")
  else()
    list(APPEND _extra "-DLIRVO_EXTRA_SOURCES_${_target}=${_added}")
  endif()
endif()
if(FROM AND OPTION)
  string(REPLACE "<source>" "${_source}" _option "${OPTION}")
  list(APPEND _extra "-DLIRVO_EXTRA_OPTIONS_${FROM}=${_option}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${_source}" -B "${WORK}/build" -G Ninja
                        "-DLIRVO_CMAKE_DIR=${CMAKE_CURRENT_LIST_DIR}/../../cmake" ${_extra}
                RESULT_VARIABLE _status OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
string(REGEX REPLACE "[ \t\r\n]+" " " _said "${_err}")
if(_said MATCHES "recursion|Maximum")
  message(FATAL_ERROR "${WORK}: configure recursed in place of the rule:\n${_err}")
endif()

if(OPENED)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "${WORK}: configure of the planted tree stopped:\n${_err}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK}/build" RESULT_VARIABLE _status OUTPUT_VARIABLE _out
                  ERROR_VARIABLE _err)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "${WORK}: the planted tree does not compile, so the check has nothing to find:\n${_out}${_err}")
  endif()
  # OPENED names the check: layer-includes (any true value) or system-calls.
  set(_check layer-includes)
  if(OPENED STREQUAL "system-calls")
    set(_check system-calls)
  endif()
  execute_process(COMMAND "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/../../scripts/${_check}" "${WORK}/build"
                  RESULT_VARIABLE _status OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(NOT EXPECT)
    if(NOT _status EQUAL 0)
      message(FATAL_ERROR "${WORK}: the check was expected to pass and said:\n${_out}${_err}")
    endif()
    file(REMOVE_RECURSE "${WORK}")
    return()
  endif()
  if(_status EQUAL 0 OR NOT _out MATCHES "${EXPECT}")
    message(FATAL_ERROR "${WORK}: the check was expected to say \"${EXPECT}\" and said:\n${_out}${_err}")
  endif()
  file(REMOVE_RECURSE "${WORK}")
  return()
endif()

if(NOT EXPECT)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "${WORK}: configure was expected to pass and stopped:\n${_err}")
  endif()
  if(NOT EXISTS "${WORK}/build/layers/folders.txt")
    message(FATAL_ERROR "${WORK}: configure passed without writing layers/folders.txt")
  endif()
  file(REMOVE_RECURSE "${WORK}")
  return()
endif()
if(_status EQUAL 0)
  message(FATAL_ERROR "${WORK}: configure passed; expected it to stop with \"${EXPECT}\"")
endif()
if(NOT _said MATCHES "${EXPECT}")
  message(FATAL_ERROR "${WORK}: configure stopped without the expected sentence \"${EXPECT}\":\n${_err}")
endif()
# One refusal, said once: no second error after it.
string(REGEX MATCHALL "CMake Error" _errors "${_err}")
list(LENGTH _errors _count)
if(NOT _count EQUAL 1)
  message(FATAL_ERROR "${WORK}: configure stopped with ${_count} errors, expected the rule's alone:\n${_err}")
endif()
file(REMOVE_RECURSE "${WORK}")
