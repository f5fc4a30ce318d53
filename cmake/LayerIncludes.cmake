# What configure refuses of a folder's includes, beside its links (cmake/Lirvo.cmake,
# lirvo_check_layers): an include that climbs out of its folder and an include root of a target's
# own. Both would reach headers past what the folder links. Each answer is one sentence that says
# the rule and the way out, empty when nothing is refused. Script mode can call these too
# (tests/layers/RefusedIncludes.cmake).

# lirvo_climbing_includes(<file> <shown> <out>): the includes of <file> that climb out of its
# folder ("../" at its start or further on, in quotes or angle brackets, a comment before the path
# or not); <shown> is how the sentence names the file. One spelled through a macro is the suite's
# to find (scripts/layer-includes follows what the compiler opened).
function(lirvo_climbing_includes file shown out)
  file(STRINGS "${file}" _lines
       REGEX "^[ \t]*#[ \t]*include[ \t]*(/\\*([^*]|\\*+[^*/])*\\*+/[ \t]*)*[\"<](\\.\\./|[^\">]*/\\.\\./)")
  if(NOT _lines)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(_texts)
  foreach(_line IN LISTS _lines)
    string(REGEX MATCH "(\"[^\"]*\"|<[^>]*>)" _text "${_line}")
    list(APPEND _texts "${_text}")
  endforeach()
  list(JOIN _texts ", " _texts)
  string(CONCAT _reason "${shown} includes ${_texts}, a path that climbs out of its folder: an include is "
                "rooted at the layer roots (\"hotel/OrderFormViewController.h\"), so it reaches only the "
                "folders its folder links: name the header from its root, and link its folder if the "
                "order lets it (cmake/LayerOrder.cmake)")
  set(${out} "${_reason}" PARENT_SCOPE)
endfunction()

# lirvo_extra_include_roots(<target> <folder> <roots> <dirs> <out>): whether the include
# directories <dirs> of <target> (made in <folder>, relative to the checkout) hold one that is
# none of the folder's include roots <roots>.
function(lirvo_extra_include_roots target folder roots dirs out)
  set(_extra)
  foreach(_dir IN LISTS dirs)
    if(NOT _dir IN_LIST roots)
      list(APPEND _extra "${_dir}")
    endif()
  endforeach()
  if(NOT _extra)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  list(REMOVE_DUPLICATES _extra)
  list(LENGTH _extra _count)
  list(JOIN _extra ", " _extra)
  if(_count EQUAL 1)
    set(_which "the include root ${_extra}, which is none")
  else()
    set(_which "the include roots ${_extra}, which are none")
  endif()
  string(CONCAT _reason "${target} (${folder}) compiles with ${_which} of its "
                "folder's: a folder sees its own headers and those of the folders it links, each through "
                "its link in the build tree, and a root of its own would let it include any folder's: "
                "leave the roots to the layer (cmake/Lirvo.cmake, lirvo_layer_includes) and link the "
                "folder it needs, as the order lets it (cmake/LayerOrder.cmake)")
  set(${out} "${_reason}" PARENT_SCOPE)
endfunction()

# lirvo_include_options(<target> <folder> <options> <out>): whether the compile options <options> of
# <target> (made in <folder>) name an include directory of their own (-I, -iquote, -isystem,
# -idirafter, joined to its path or apart, plain, after SHELL: or inside a generator expression):
# an extra root by another door.
function(lirvo_include_options target folder options out)
  set(_found)
  foreach(_option IN LISTS options)
    if(_option MATCHES "(^|SHELL:|[:>,]|[ \t])(-I|-iquote|-isystem|-idirafter)([^ \t>]*)")
      string(STRIP "${CMAKE_MATCH_2}${CMAKE_MATCH_3}" _shown)
      list(APPEND _found "${_shown}")
    endif()
  endforeach()
  if(NOT _found)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  list(REMOVE_DUPLICATES _found)
  list(JOIN _found ", " _found)
  string(CONCAT _reason "${target} (${folder}) compiles with the option(s) ${_found}, an include root of its "
                "own given as a compile option: a folder sees its own headers and those of the folders it links, "
                "each through its link in the build tree, and a root of its own would let it include any folder's: "
                "take the option out and link the folder it needs, as the order lets it (cmake/LayerOrder.cmake)")
  set(${out} "${_reason}" PARENT_SCOPE)
endfunction()
