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

# A "../" include, at the path's start or further on: the planted hotel file has three.
set(_planted "${CMAKE_CURRENT_LIST_DIR}/planted")
lirvo_climbing_includes("${_planted}/src/hotel/Planted.cpp" "src/hotel/Planted.cpp" _reason)
expect("climbing includes" "${_reason}"
       "src/hotel/Planted.cpp includes \"\\.\\./user/CustomerCell.h\", \"\\.\\./hotel/OrderFormViewController.h\", \"ui/\\.\\./core/Value.h\", a path that climbs out of its folder")
lirvo_climbing_includes("${_planted}/src/search/Planted.cpp" "src/search/Planted.cpp" _reason)
expect("rooted includes" "${_reason}" "")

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
