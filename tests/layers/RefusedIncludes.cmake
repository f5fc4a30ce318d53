cmake_minimum_required(VERSION 3.25)

# Run by Layers.ConfigureRefusesIncludes: what configure refuses of a folder's includes, beside its
# links (cmake/LayerIncludes.cmake, called by lirvo_check_layers), judged on planted cases. Each
# refusal is one sentence that names the rule and the way out; what stands within the rules passes.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/LayerIncludes.cmake)

set(_failures)
function(expect what reason pattern)
  if(pattern STREQUAL "")
    if(NOT reason STREQUAL "")
      set(_failures ${_failures} "${what}: expected to pass, refused: ${reason}" PARENT_SCOPE)
    endif()
    return()
  endif()
  if(reason MATCHES ";")
    set(_failures ${_failures} "${what}: the reason is a list, not one sentence" PARENT_SCOPE)
  elseif(NOT reason MATCHES "${pattern}" OR NOT reason MATCHES "cmake/Lay")
    set(_failures ${_failures} "${what}: expected a refusal saying \"${pattern}\" and its way out, got \"${reason}\""
        PARENT_SCOPE)
  endif()
endfunction()

# A "../" include, at the path's start or further on, in quotes or angle brackets, a comment before
# the path or not: the planted hotel file has five.
set(_planted "${CMAKE_CURRENT_LIST_DIR}/planted")
lirvo_climbing_includes("${_planted}/src/hotel/Planted.cpp" "src/hotel/Planted.cpp" _reason)
expect("climbing includes" "${_reason}"
       "src/hotel/Planted.cpp includes \"\\.\\./user/CustomerCell.h\", \"\\.\\./hotel/OrderFormViewController.h\", \"ui/\\.\\./core/Value.h\", <hotel/\\.\\./user/CustomerCell.h>, <hotel/\\.\\./user/CustomerCell.h>, a path that climbs out of its folder")
lirvo_climbing_includes("${_planted}/src/search/Planted.cpp" "src/search/Planted.cpp" _reason)
expect("rooted includes" "${_reason}" "")
lirvo_climbing_includes("${_planted}/app/world/Planted.cpp" "app/world/Planted.cpp" _reason)
expect("a root's parent in angle brackets" "${_reason}"
       "app/world/Planted.cpp includes <\\.\\./app/launcher/Launcher.h>, a path that climbs out of its folder")

# An include root given as a compile option, in each spelling; other options pass. Each case: the
# options (a comma between two), then what the refusal shows ("" when they pass).
set(_optionCases
    "-I/t/src|-I/t/src"
    "-iquote|-iquote"
    "-isystem,/t/platform|-isystem"
    "SHELL:-isystem /t/src|-isystem"
    "$<$<CONFIG:Debug>:-I/t/src>|-I/t/src"
    "-idirafter/t/src|-idirafter/t/src"
    "-Wall,-O2,$<$<CONFIG:Debug>:-O2>|")
foreach(_case IN LISTS _optionCases)
  string(REGEX MATCH "^(.*)\\|(.*)$" _ "${_case}")
  string(REPLACE "," ";" _options "${CMAKE_MATCH_1}")
  set(_shown "${CMAKE_MATCH_2}")
  lirvo_include_options(lirvo_search src/search "${_options}" _reason)
  if(_shown)
    expect("the option ${_options}" "${_reason}"
           "lirvo_search \\(src/search\\) compiles with the option\\(s\\) ${_shown}.*an include root of its own")
  else()
    expect("the options ${_options}" "${_reason}" "")
  endif()
endforeach()

# An include root of a target's own beside its folder's, as target_include_directories(lirvo_search
# PRIVATE src platform) gives; the folder's own roots pass.
set(_roots "/b/layers/src_search")
lirvo_extra_include_roots(lirvo_search src/search "${_roots}" "/b/layers/src_search;/t/src;/t/platform" _reason)
expect("extra roots" "${_reason}"
       "lirvo_search \\(src/search\\) compiles with the include roots /t/src, /t/platform, which are none of its folder's")
lirvo_extra_include_roots(lirvo_search src/search "${_roots}" "/b/layers/src_search;/t/src" _reason)
expect("one extra root" "${_reason}" "the include root /t/src, which is none of its folder's")
lirvo_extra_include_roots(lirvo_search src/search "${_roots}" "/b/layers/src_search;/b/layers/src_search" _reason)
expect("the folder's own roots" "${_reason}" "")

if(_failures)
  list(JOIN _failures "\n  " _text)
  message(FATAL_ERROR "configure judges these includes wrongly:\n  ${_text}")
endif()
