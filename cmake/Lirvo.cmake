# Shared build settings and the helpers every folder uses.

set(LIRVO_WARNINGS -Wall -Wextra -Wpedantic)
if(LIRVO_WERROR)
  list(APPEND LIRVO_WARNINGS -Werror)
endif()

if(LIRVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Thread checks (core/ThreadCheck.h) abort a call made on the wrong thread. They are on in
# debug builds and in the sanitizer build, off where speed counts.
add_compile_definitions(LIRVO_THREAD_CHECKS=$<IF:$<OR:$<CONFIG:Debug>,$<BOOL:${LIRVO_SANITIZE}>>,1,0>)

if(LIRVO_FUZZ)
  # Every library is built with the fuzzer's coverage and with ASan + UBSan, so
  # a bad read inside the code under test is caught where it happens.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# ---- Build speed ---------------------------------------------------------
# A cold build compiles about a thousand files; these keep it short.
# Measured cold with gcc 12 on 8 cores: most of a file's compile is reading the standard headers.
# Unity builds (eight files of a target compiled as one) read them once for eight files and cut
# the whole build's processor time to about a third. Precompiled headers cost more than they
# saved here (loading the 70 MB header per file), so they are off unless asked for. In a unity
# build the files of a target share one translation unit: a file's own helpers (in its unnamed
# namespace) need names no other file of the same target uses.
option(LIRVO_UNITY "Compile the files of a target in batches of eight (unity builds)" ON)
option(LIRVO_PCH "Precompile the standard library's and the test framework's headers" OFF)
# Files per unity batch; 0 compiles each target as one batch, so every file-local name two files of
# a target share fails the build now, not later when a new file shifts the batches.
set(LIRVO_UNITY_BATCH 8 CACHE STRING "Files per unity batch (0: the whole target in one batch)")
if(LIRVO_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${LIRVO_UNITY_BATCH})
  # gcc warns when a class of a header holds a type of an unnamed namespace; in a unity build every
  # file after the first counts as a header, so the warning would fire on each file's own classes.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()
# ccache in the compiler launcher when one is asked for (the dev preset) and none was given
# (scripts/build-env gives its own): with the keys scripts/build-env sets, relative to the checkout,
# so every clone shares one cache. A machine without ccache compiles every file itself.
option(LIRVO_CCACHE "Compile through ccache when the machine has it" OFF)
if(LIRVO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(LIRVO_CCACHE_PROGRAM ccache)
  if(LIRVO_CCACHE_PROGRAM)
    set(_launcher env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1
                  CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
                  "${LIRVO_CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
  else()
    message(STATUS "ccache not found: compiling without it (scripts/setup installs it)")
  endif()
endif()
set(LIRVO_LINKER "auto" CACHE STRING "Linker: auto (mold, else lld, else the default), or a -fuse-ld name")

# Debug information only where it serves: the launcher (app/) gets full -g, the libraries it runs
# line tables (-g1: file and line in backtraces and breakpoints), tests and benchmarks none.
# Debug builds (the sanitizer's) keep -g everywhere.
set(LIRVO_DEBUG_INFO "layers" CACHE STRING "RelWithDebInfo's debug information: layers (as above) or full (-g everywhere)")
foreach(_lang C CXX)
  if(NOT LIRVO_DEBUG_INFO STREQUAL "layers")
    break()
  endif()
  string(REGEX REPLACE "(^| )-g[0-9]*( |$)" " " CMAKE_${_lang}_FLAGS_RELWITHDEBINFO
                       "${CMAKE_${_lang}_FLAGS_RELWITHDEBINFO}")
endforeach()

# The debug information of a folder's targets, by layer (see above).
function(lirvo_debug_options dir out)
  if(NOT LIRVO_DEBUG_INFO STREQUAL "layers")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  lirvo_layer_of("${dir}" _layer)
  if(_layer STREQUAL "app")
    set(_flag -g)
  elseif(_layer STREQUAL "tests")
    set(_flag "")
  else()
    set(_flag -g1)
  endif()
  if(_flag)
    set(${out} "$<$<CONFIG:RelWithDebInfo>:${_flag}>" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# The fastest linker the machine has (scripts/setup installs mold).
if(LIRVO_LINKER STREQUAL "auto")
  include(CheckLinkerFlag)
  foreach(_ld mold lld)
    check_linker_flag(CXX "-fuse-ld=${_ld}" LIRVO_LINKER_${_ld})
    if(LIRVO_LINKER_${_ld})
      add_link_options(-fuse-ld=${_ld})
      break()
    endif()
  endforeach()
elseif(LIRVO_LINKER)
  add_link_options(-fuse-ld=${LIRVO_LINKER})
endif()

# Precompiled headers: system headers only (the standard library, GoogleTest), never the
# project's own, so a file still has to include what it uses and the layers' include paths
# keep their meaning. One header is compiled per kind of target and reused by the others:
# the libraries and programs, the launcher (full -g) and the test suites. ccache caches
# these compiles too: with gcc it needs -fpch-preprocess and the sloppiness scripts/build-env sets.
set(LIRVO_PCH_STD <algorithm> <atomic> <chrono> <cstddef> <cstdint> <cstring> <functional> <map>
    <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <unordered_map> <utility>
    <vector>)
if(LIRVO_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  # gcc 12 reports writes past a std::string that cannot happen (its -Warray-bounds family, known
  # false positives) in more places once the standard headers come first: they stay warnings,
  # shown, not errors; the sanitizer build checks the real bounds.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-error=array-bounds -Wno-error=stringop-overflow -Wno-error=restrict)
  endif()
endif()

# Gives every target of the project folders its precompiled header (LIRVO_PCH).
function(lirvo_precompile_headers)
  if(NOT LIRVO_PCH)
    return()
  endif()
  set(_file "${CMAKE_BINARY_DIR}/pch/pch.cpp")
  file(WRITE "${_file}.in" "// The precompiled headers are made with this empty file.\n")
  configure_file("${_file}.in" "${_file}" COPYONLY)
  set(_kinds library app tests)
  foreach(_kind IN LISTS _kinds)
    add_library(lirvo_pch_${_kind} OBJECT "${_file}")
    set(_headers ${LIRVO_PCH_STD})
    if(_kind STREQUAL "tests")
      list(APPEND _headers <gtest/gtest.h> <gmock/gmock.h>)
      target_link_libraries(lirvo_pch_${_kind} PRIVATE GTest::gtest GTest::gmock)
    endif()
    target_precompile_headers(lirvo_pch_${_kind} PRIVATE ${_headers})
    target_compile_options(lirvo_pch_${_kind} PRIVATE ${LIRVO_WARNINGS})
    set(_dir "${CMAKE_SOURCE_DIR}/${_kind}")
    if(_kind STREQUAL "library")
      set(_dir "${CMAKE_SOURCE_DIR}/src")
    endif()
    lirvo_debug_options("${_dir}" _debug)
    target_compile_options(lirvo_pch_${_kind} PRIVATE ${_debug})
  endforeach()
  get_property(_dirs GLOBAL PROPERTY LIRVO_LAYER_DIRS)
  foreach(_dir IN LISTS _dirs)
    # Benchmarks build without the test framework whose definitions the tests' header holds.
    if(_dir MATCHES "/bench(/|$)")
      continue()
    endif()
    lirvo_layer_of("${_dir}" _layer)
    set(_kind library)
    if(_layer STREQUAL "app" OR _layer STREQUAL "tests")
      set(_kind ${_layer})
    endif()
    get_property(_targets DIRECTORY "${_dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target IN LISTS _targets)
      get_target_property(_type ${_target} TYPE)
      if(NOT _type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY|SHARED_LIBRARY)$")
        continue()
      endif()
      get_target_property(_sources ${_target} SOURCES)
      list(FILTER _sources INCLUDE REGEX "\\.cpp$")
      list(LENGTH _sources _count)
      # A program of one file gains nothing from a header compiled for it.
      if(_count LESS 2)
        continue()
      endif()
      target_precompile_headers(${_target} REUSE_FROM lirvo_pch_${_kind})
    endforeach()
  endforeach()
endfunction()

# ---- Layers --------------------------------------------------------------
# Dependencies point one way, and the include paths say so: a target sees only
# the include roots of the layer its folder belongs to, so an upward include
# does not compile.
#   platform/<x>   its own folder, plus the platform folders it links
#   src/<x>        its own folder, plus the src and platform folders it links
#   peers/<x>      platform/ and peers/
#   app/<x>        its own folder, plus the folders it links (of app/, src/, platform/, peers/)
#   tests/, bench/ everything, tests/ included
# Inside platform/, src/ and app/ the folders keep an order, a table each in
# cmake/LayerOrder.cmake. The top-level CMakeLists.txt sets LIRVO_INCLUDE_ROOTS and the folder's
# include directories before it adds a folder, so every target of the folder, a plain
# add_executable included, gets its layer's set without asking. lirvo_check_layers() then
# refuses a link that points the wrong way, an include that climbs out of its folder ("../")
# and an include root of a target's own (cmake/LayerIncludes.cmake), and writes what each
# folder reaches for the suite's check of every include (scripts/layer-includes).
include(${CMAKE_CURRENT_LIST_DIR}/LayerOrder.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/LayerIncludes.cmake)

# The layer of a folder: platform, src, peers, app or tests (bench counts as tests).
function(lirvo_layer_of dir out)
  file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}" "${dir}")
  string(REGEX MATCH "^[^/]+" _root "${_rel}")
  if(_root STREQUAL "bench")
    set(_root tests)
  endif()
  set(${out} "${_root}" PARENT_SCOPE)
endfunction()

# The include roots of a folder's targets. A platform folder sees itself only,
# through a link in the build tree (platform/core is seen as
# <build>/layers/core/core), and every platform folder it links through that
# folder's own link: which platform headers a platform target can reach follows
# its target dependencies.
function(lirvo_layer_includes dir out)
  lirvo_layer_of("${dir}" _layer)
  set(_platform "${CMAKE_SOURCE_DIR}/platform")
  if(_layer STREQUAL "platform")
    file(RELATIVE_PATH _rel "${_platform}" "${dir}")
    string(REPLACE "/" "_" _name "${_rel}")
    set(_base "${CMAKE_BINARY_DIR}/layers/${_name}")
    get_filename_component(_parent "${_base}/${_rel}" DIRECTORY)
    file(MAKE_DIRECTORY "${_parent}")
    file(CREATE_LINK "${dir}" "${_base}/${_rel}" SYMBOLIC)
    set(_roots "${_base}")
  elseif(_layer STREQUAL "src")
    # A src folder likewise: src/hotel is seen as <build>/layers/src_hotel/hotel, and the src
    # folders it links bring their own links, so a screen folder sees only what it builds on.
    file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}/src" "${dir}")
    string(REPLACE "/" "_" _name "${_rel}")
    set(_base "${CMAKE_BINARY_DIR}/layers/src_${_name}")
    get_filename_component(_parent "${_base}/${_rel}" DIRECTORY)
    file(MAKE_DIRECTORY "${_parent}")
    file(CREATE_LINK "${dir}" "${_base}/${_rel}" SYMBOLIC)
    # No platform/ root: the platform folders it links bring their own links, so a folder sees
    # only the platform it links (foundation/json sees core, not the UI kit).
    set(_roots "${_base}")
  elseif(_layer STREQUAL "peers")
    set(_roots "${_platform}" "${CMAKE_SOURCE_DIR}/peers")
  elseif(_layer STREQUAL "app")
    # The launcher's folders likewise: app/launcher is seen as <build>/layers/app_launcher/launcher,
    # and the app, client, platform and stand-in folders it links bring their own roots, so a
    # folder sees what it links and no other (the program in app/ itself sees all through its links).
    set(_roots)
    file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}/app" "${dir}")
    if(_rel)
      string(REPLACE "/" "_" _name "${_rel}")
      set(_base "${CMAKE_BINARY_DIR}/layers/app_${_name}")
      get_filename_component(_parent "${_base}/${_rel}" DIRECTORY)
      file(MAKE_DIRECTORY "${_parent}")
      file(CREATE_LINK "${dir}" "${_base}/${_rel}" SYMBOLIC)
      list(PREPEND _roots "${_base}")
    endif()
  else()
    set(_roots "${_platform}" "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/peers" "${CMAKE_SOURCE_DIR}/tests")
  endif()
  set_property(GLOBAL PROPERTY "LIRVO_ROOTS:${dir}" "${_roots}")
  set(${out} "${_roots}" PARENT_SCOPE)
endfunction()

# Whether a target of layer `from` may link one of layer `to`.
function(lirvo_layer_may_link from to out)
  set(_allowed_platform platform)
  set(_allowed_src platform src)
  set(_allowed_peers platform peers)
  set(_allowed_app platform src peers app)
  set(_allowed_tests platform src peers app tests)
  if(to IN_LIST _allowed_${from})
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The folder of a directory inside its layer's root, for the layers that keep an order of their
# own (LIRVO_ORDERED_LAYERS): "ui" for platform/ui, "hotel" for src/hotel, "launcher" for
# app/launcher, "" for app/ itself; for the other layers always "".
function(lirvo_layer_folder dir layer out)
  set(${out} "" PARENT_SCOPE)
  if(layer IN_LIST LIRVO_ORDERED_LAYERS)
    file(RELATIVE_PATH _folder "${CMAKE_SOURCE_DIR}/${layer}" "${dir}")
    set(${out} "${_folder}" PARENT_SCOPE)
  endif()
endfunction()

# The values of the properties of <target> named after <out>, as one list, into <out> (an unset
# property adds none).
function(lirvo_target_values target out)
  set(_all)
  foreach(_property IN LISTS ARGN)
    get_target_property(_some ${target} ${_property})
    if(_some)
      list(APPEND _all ${_some})
    endif()
  endforeach()
  set(${out} "${_all}" PARENT_SCOPE)
endfunction()

# <link> as the project target it names, into <out>: an alias as what it stands for; empty for
# anything that is not a target of the project (an imported target, a plain library name).
function(lirvo_project_target link out)
  set(${out} "" PARENT_SCOPE)
  if(NOT TARGET "${link}")
    return()
  endif()
  get_target_property(_aliased ${link} ALIASED_TARGET)
  if(_aliased)
    set(link ${_aliased})
  endif()
  get_target_property(_imported ${link} IMPORTED)
  if(NOT _imported)
    set(${out} ${link} PARENT_SCOPE)
  endif()
endfunction()

# The project targets one item of a link list names, into <out>: the item itself, or every name
# inside a generator expression ("$<1:lirvo_hotel>", "$<$<CONFIG:Debug>:lirvo_hotel>") that is a
# project target, so a link written inside one is judged like any other; a $<LINK_ONLY:...> is
# unwrapped. An alias counts as what it stands for; imported targets and plain library names, none.
function(lirvo_link_item_targets link out)
  if(link MATCHES "^\\$<LINK_ONLY:(.+)>$")
    set(link "${CMAKE_MATCH_1}")
  endif()
  set(_names "${link}")
  if(link MATCHES "\\$<")
    string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" _names "${link}")
  endif()
  set(_found)
  foreach(_name IN LISTS _names)
    lirvo_project_target("${_name}" _target)
    if(_target)
      list(APPEND _found ${_target})
    endif()
  endforeach()
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

# The project targets <target> links itself (LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES, each item
# read by lirvo_link_item_targets), into <out>.
function(lirvo_project_links target out)
  set(_found)
  lirvo_target_values(${target} _links LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
  foreach(_link IN LISTS _links)
    lirvo_link_item_targets("${_link}" _targets)
    list(APPEND _found ${_targets})
  endforeach()
  list(REMOVE_DUPLICATES _found)
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

# The project targets <target> links, directly or through the targets it links, into <out>. The
# walk keeps the targets it is inside of (LIRVO_WALKING): a link back to one of them closes a
# circle, which stops the configuration naming it (A → B → A) instead of recursing. The links are
# judged against the orders before the walk (lirvo_check_layers), so a circle that reaches it is
# one the orders let through: targets of one folder, or of tests/.
function(lirvo_linked_targets target out)
  get_property(_walking GLOBAL PROPERTY LIRVO_WALKING)
  list(FIND _walking "${target}" _at)
  if(_at GREATER_EQUAL 0)
    list(SUBLIST _walking ${_at} -1 _circle)
    list(APPEND _circle "${target}")
    list(JOIN _circle " → " _circleText)
    message(FATAL_ERROR "Layers: the links close a circle: ${_circleText}: a target builds only on the targets "
                        "below it, so what two of them both need moves to a target both link; "
                        "see docs/architecture.md")
  endif()
  get_property(_known GLOBAL PROPERTY "LIRVO_LINKED:${target}" SET)
  if(_known)
    get_property(_all GLOBAL PROPERTY "LIRVO_LINKED:${target}")
    set(${out} "${_all}" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY LIRVO_WALKING "${target}")
  set(_all)
  lirvo_project_links(${target} _direct)
  foreach(_link IN LISTS _direct)
    if(_link IN_LIST _all)
      continue()
    endif()
    lirvo_linked_targets(${_link} _further)
    list(APPEND _all ${_link} ${_further})
    list(REMOVE_DUPLICATES _all)
  endforeach()
  get_property(_walking GLOBAL PROPERTY LIRVO_WALKING)
  list(POP_BACK _walking)
  set_property(GLOBAL PROPERTY LIRVO_WALKING "${_walking}")
  set_property(GLOBAL PROPERTY "LIRVO_LINKED:${target}" "${_all}")
  set(${out} "${_all}" PARENT_SCOPE)
endfunction()

# The project targets <target>'s own PUBLIC and INTERFACE links name (its INTERFACE_LINK_LIBRARIES
# less what a PRIVATE link put there, $<LINK_ONLY:...>; a generator expression read for the targets
# it names), into <out>.
function(lirvo_handed_on_direct target out)
  set(_found)
  get_target_property(_links ${target} INTERFACE_LINK_LIBRARIES)
  foreach(_link IN LISTS _links)
    if(_link MATCHES "\\$<LINK_ONLY:")
      continue()
    endif()
    lirvo_link_item_targets("${_link}" _targets)
    list(APPEND _found ${_targets})
  endforeach()
  list(REMOVE_DUPLICATES _found)
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

# The project targets <target> hands on to its users' include roots, into <out>: its links that are
# part of its interface (PUBLIC and INTERFACE ones), and what those hand on in turn. A PRIVATE link
# ($<LINK_ONLY:...>) is not: its roots stay with the target that made it. Called after the walk of
# lirvo_linked_targets has refused any circle.
function(lirvo_handed_on_links target out)
  get_property(_known GLOBAL PROPERTY "LIRVO_HANDED_ON:${target}" SET)
  if(_known)
    get_property(_all GLOBAL PROPERTY "LIRVO_HANDED_ON:${target}")
    set(${out} "${_all}" PARENT_SCOPE)
    return()
  endif()
  set(_all)
  lirvo_handed_on_direct(${target} _direct)
  foreach(_link IN LISTS _direct)
    if(_link IN_LIST _all)
      continue()
    endif()
    lirvo_handed_on_links(${_link} _further)
    list(APPEND _all ${_link} ${_further})
    list(REMOVE_DUPLICATES _all)
  endforeach()
  set_property(GLOBAL PROPERTY "LIRVO_HANDED_ON:${target}" "${_all}")
  set(${out} "${_all}" PARENT_SCOPE)
endfunction()

# The project targets whose include roots <target>'s own sources compile with, into <out>: every
# target it links itself (PRIVATE ones too) and what each of those hands on (lirvo_handed_on_links).
function(lirvo_include_reach target out)
  lirvo_project_links(${target} _direct)
  set(_all)
  foreach(_link IN LISTS _direct)
    lirvo_handed_on_links(${_link} _further)
    list(APPEND _all ${_link} ${_further})
  endforeach()
  list(REMOVE_DUPLICATES _all)
  set(${out} "${_all}" PARENT_SCOPE)
endfunction()

# Fails the configuration when a target of <dir> (in <from>'s layer, <fromFolder> inside its
# order, <fromRel> from the checkout) links one it may not: a project target of a layer above, a
# folder of its ordered layer that does not stand below it in the table, or a folder kept for the
# tests and the launcher. Judges the target's own links only, so it holds whatever they link.
function(lirvo_judge_links target dir from fromFolder fromRel)
  lirvo_project_links(${target} _links)
  foreach(_link IN LISTS _links)
    get_target_property(_linkDir ${_link} SOURCE_DIR)
    if(_linkDir STREQUAL dir)
      continue() # a target of the same folder
    endif()
    lirvo_layer_of("${_linkDir}" _to)
    lirvo_layer_may_link(${from} ${_to} _ok)
    file(RELATIVE_PATH _toRel "${CMAKE_SOURCE_DIR}" "${_linkDir}")
    set(_why "")
    if(_ok AND _toRel IN_LIST LIRVO_TESTS_ONLY_FOLDERS AND NOT from MATCHES "^(app|tests)$")
      set(_why ": ${_toRel} is for the tests and the launcher only (LIRVO_TESTS_ONLY_FOLDERS, cmake/LayerOrder.cmake)")
    elseif(_ok AND from STREQUAL _to AND fromFolder)
      # Inside an ordered layer; its root itself (the program in app/) stands on all of it.
      lirvo_layer_folder("${_linkDir}" "${_to}" _toFolder)
      if(_toFolder)
        lirvo_layer_edge(${from} "${fromFolder}" "${_toFolder}" _reason)
      else()
        set(_reason "${_toRel} is the top of ${_to}/, which stands on all its folders")
      endif()
      if(_reason)
        set(_why ": ${_reason}")
      endif()
    endif()
    if(_ok AND NOT _why)
      lirvo_private_access("${fromRel}" "${_toRel}" _reason)
      if(_reason)
        set(_why ": ${_reason}; take the link out")
      endif()
    endif()
    if(NOT _ok OR _why)
      message(FATAL_ERROR "Layers: ${target} (${fromRel}) may not link ${_link} (${_toRel})${_why}; "
                          "see docs/architecture.md")
    endif()
  endforeach()
endfunction()

# Fails the configuration when a target of <fromRel> reaches a private folder (LIRVO_PRIVATE_FOLDERS,
# cmake/LayerOrder.cmake) it may not link through the PUBLIC or INTERFACE links of a target it
# links, naming the target whose link hands it on. Its own links are judged by lirvo_judge_links;
# called after the walk of lirvo_linked_targets has refused any circle.
function(lirvo_judge_access target fromRel)
  lirvo_project_links(${target} _direct)
  foreach(_link IN LISTS _direct)
    lirvo_handed_on_links(${_link} _handed)
    foreach(_reached IN LISTS _handed)
      get_target_property(_reachedDir ${_reached} SOURCE_DIR)
      file(RELATIVE_PATH _reachedRel "${CMAKE_SOURCE_DIR}" "${_reachedDir}")
      lirvo_private_access("${fromRel}" "${_reachedRel}" _reason)
      if(NOT _reason)
        continue()
      endif()
      # The target whose own PUBLIC or INTERFACE link names it: <link> or one it hands on.
      set(_hander ${_link})
      foreach(_candidate IN LISTS _link _handed)
        lirvo_handed_on_direct(${_candidate} _names)
        if(_reached IN_LIST _names)
          set(_hander ${_candidate})
          break()
        endif()
      endforeach()
      get_target_property(_handerDir ${_hander} SOURCE_DIR)
      file(RELATIVE_PATH _handerRel "${CMAKE_SOURCE_DIR}" "${_handerDir}")
      message(FATAL_ERROR "Layers: ${target} (${fromRel}) may not link ${_reached} (${_reachedRel}), which "
                          "${_hander} (${_handerRel}) hands on to it through a PUBLIC or INTERFACE link: "
                          "${_reason}; make that link PRIVATE (PRIVATE_DEPS), so it reaches no folder above; "
                          "see docs/architecture.md")
    endforeach()
  endforeach()
endfunction()

# Fails the configuration when a row of LIRVO_PRIVATE_FOLDERS names, as its folder or among those
# that may link it, a folder that is not there or holds no target (before any link is judged by it),
# when a target of a project folder links a project target of a layer above it, a folder of an
# ordered layer (platform/, src/, app/) links one that does not stand below it in its table
# (cmake/LayerOrder.cmake), anything but the tests and the launcher links a folder kept for them, a
# file of an ordered layer includes a path that climbs out of its folder, or a target of src/ or
# app/ compiles with an include root of its own. Then writes <build>/layers/folders.txt: per folder
# of the ordered layers and of peers/, the folders below it in its order and the project folders it
# reaches through its links, which the suite's check of every include reads (scripts/layer-includes,
# Layers.Includes).
function(lirvo_check_layers)
  get_property(_dirs GLOBAL PROPERTY LIRVO_LAYER_DIRS)
  foreach(_layer IN LISTS LIRVO_ORDERED_LAYERS)
    set(_folders_${_layer})
  endforeach()
  set(_record "# Written by configure (cmake/Lirvo.cmake, lirvo_check_layers); read by scripts/layer-includes.\n")
  string(APPEND _record "source ${CMAKE_SOURCE_DIR}\n")
  # The private folders: who alone may link each, and why (LIRVO_PRIVATE_FOLDERS).
  foreach(_private IN LISTS LIRVO_PRIVATE_FOLDER_NAMES)
    string(MAKE_C_IDENTIFIER "${_private}" _id)
    list(JOIN LIRVO_PRIVATE_MAY_${_id} " " _may)
    string(APPEND _record "private ${_private}\nmay ${_may}\nwhy ${LIRVO_PRIVATE_WHY_${_id}}\n")
  endforeach()
  # The private rows name folders that hold targets, before any link is judged by them: a row whose
  # folder is misspelt protects nothing, and a misspelt "may link" entry refuses the one folder that may.
  set(_folders_with_targets)
  foreach(_dir IN LISTS _dirs)
    get_property(_targets DIRECTORY "${_dir}" PROPERTY BUILDSYSTEM_TARGETS)
    if(_targets)
      file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}" "${_dir}")
      list(APPEND _folders_with_targets "${_rel}")
    endif()
  endforeach()
  foreach(_private IN LISTS LIRVO_PRIVATE_FOLDER_NAMES)
    string(MAKE_C_IDENTIFIER "${_private}" _id)
    set(_named "${_private}")
    foreach(_folder IN LISTS _named LIRVO_PRIVATE_MAY_${_id})
      if(_folder IN_LIST _folders_with_targets)
        continue()
      endif()
      if(_folder STREQUAL _private)
        set(_as "names ${_folder} as its folder")
      else()
        set(_as "names ${_folder} among the folders that may link ${_private}")
      endif()
      if(EXISTS "${CMAKE_SOURCE_DIR}/${_folder}")
        set(_what "which holds no target")
      else()
        set(_what "which is no folder of the checkout")
      endif()
      message(FATAL_ERROR "Layers: the row of ${_private} in LIRVO_PRIVATE_FOLDERS (cmake/LayerOrder.cmake) ${_as}, "
                          "${_what}, so the row keeps nothing private: name each folder by its path from the "
                          "checkout, one whose CMakeLists.txt adds a target (src/foundation/delivery); "
                          "see docs/architecture.md")
    endforeach()
  endforeach()
  # Every target's own links first, each against the tables, so a link the orders refuse is
  # named with its rule even where it closes a circle the walk below would meet.
  foreach(_dir IN LISTS _dirs)
    lirvo_layer_of("${_dir}" _from)
    lirvo_layer_folder("${_dir}" "${_from}" _fromFolder)
    file(RELATIVE_PATH _fromRel "${CMAKE_SOURCE_DIR}" "${_dir}")
    get_property(_targets DIRECTORY "${_dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target IN LISTS _targets)
      lirvo_judge_links(${_target} "${_dir}" "${_from}" "${_fromFolder}" "${_fromRel}")
    endforeach()
  endforeach()
  foreach(_dir IN LISTS _dirs)
    lirvo_layer_of("${_dir}" _from)
    lirvo_layer_folder("${_dir}" "${_from}" _fromFolder)
    file(RELATIVE_PATH _fromRel "${CMAKE_SOURCE_DIR}" "${_dir}")
    string(TOUPPER "${_from}" _FROM)
    if(_fromFolder)
      list(APPEND _folders_${_from} "${_fromFolder}")
      if(NOT _fromFolder IN_LIST LIRVO_${_FROM}_LAYER_FOLDERS)
        message(FATAL_ERROR "Layers: ${_from}/${_fromFolder} has no row in the order of ${_from}/ "
                            "(LIRVO_${_FROM}_LAYERS, cmake/LayerOrder.cmake): give it one, naming the folders it "
                            "stands on; see docs/architecture.md")
      endif()
    endif()
    if(_from IN_LIST LIRVO_ORDERED_LAYERS)
      file(GLOB _files "${_dir}/*.cpp" "${_dir}/*.h")
      foreach(_file IN LISTS _files)
        file(RELATIVE_PATH _shown "${CMAKE_SOURCE_DIR}" "${_file}")
        lirvo_climbing_includes("${_file}" "${_shown}" _reason)
        if(_reason)
          message(FATAL_ERROR "Layers: ${_reason}; see docs/architecture.md")
        endif()
      endforeach()
    endif()
    get_property(_roots GLOBAL PROPERTY "LIRVO_ROOTS:${_dir}")
    set(_reached)
    get_property(_targets DIRECTORY "${_dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target IN LISTS _targets)
      if(_from MATCHES "^(src|app)$")
        lirvo_target_values(${_target} _dirsOfTarget INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
        lirvo_extra_include_roots(${_target} "${_fromRel}" "${_roots}" "${_dirsOfTarget}" _reason)
        if(_reason)
          message(FATAL_ERROR "Layers: ${_reason}; see docs/architecture.md")
        endif()
      endif()
      if(_from IN_LIST LIRVO_ORDERED_LAYERS)
        lirvo_target_values(${_target} _options COMPILE_OPTIONS INTERFACE_COMPILE_OPTIONS)
        lirvo_include_options(${_target} "${_fromRel}" "${_options}" _reason)
        if(_reason)
          message(FATAL_ERROR "Layers: ${_reason}; see docs/architecture.md")
        endif()
      endif()
      get_target_property(_type ${_target} TYPE)
      if(NOT _type STREQUAL "UTILITY")
        # The walk refuses a circle; what the folder's files may include is what its include roots
        # reach: a target linked PRIVATE by one it links is not among them.
        lirvo_linked_targets(${_target} _linkedAll)
        if(NOT _from STREQUAL "tests")
          lirvo_judge_access(${_target} "${_fromRel}")
        endif()
        lirvo_include_reach(${_target} _linkedAll)
        foreach(_linked IN LISTS _linkedAll)
          get_target_property(_linkedDir ${_linked} SOURCE_DIR)
          file(RELATIVE_PATH _linkedRel "${CMAKE_SOURCE_DIR}" "${_linkedDir}")
          list(APPEND _reached "${_linkedRel}")
        endforeach()
      endif()
    endforeach()
    if(_from MATCHES "^(platform|src|app|peers)$")
      list(REMOVE_DUPLICATES _reached)
      list(REMOVE_ITEM _reached "${_fromRel}")
      list(SORT _reached)
      list(JOIN _reached " " _reachedText)
      set(_belowText "")
      if(_fromFolder)
        string(MAKE_C_IDENTIFIER "${_fromFolder}" _id)
        set(_below)
        foreach(_folder IN LISTS LIRVO_${_FROM}_BELOW_${_id})
          list(APPEND _below "${_from}/${_folder}")
        endforeach()
        list(JOIN _below " " _belowText)
      elseif(_from STREQUAL "app")
        set(_belowText "*")
      endif()
      string(APPEND _record "folder ${_fromRel}\nbelow ${_belowText}\nreach ${_reachedText}\n")
    endif()
  endforeach()
  foreach(_layer IN LISTS LIRVO_ORDERED_LAYERS)
    string(TOUPPER "${_layer}" _LAYER)
    foreach(_folder IN LISTS LIRVO_${_LAYER}_LAYER_FOLDERS)
      if(NOT _folder IN_LIST _folders_${_layer})
        message(FATAL_ERROR "Layers: the order of ${_layer}/ (LIRVO_${_LAYER}_LAYERS, cmake/LayerOrder.cmake) has a "
                            "row for ${_layer}/${_folder}, which is no folder with a CMakeLists.txt")
      endif()
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/layers/folders.txt" CONTENT "${_record}" @ONLY)
endfunction()

# lirvo_source_definitions(<target> NAME=VALUE...)
# Defines each macro only in the sources of <target> that name it. A value that is a path of
# this checkout or its build (the source folder, a program's file) differs from clone to clone:
# on the whole target it would keep ccache from sharing any of its compiles between clones.
function(lirvo_source_definitions target)
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_sourceDir ${target} SOURCE_DIR)
  foreach(_definition IN LISTS ARGN)
    string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" _name "${_definition}")
    foreach(_source IN LISTS _sources)
      if(NOT IS_ABSOLUTE "${_source}")
        set(_source "${_sourceDir}/${_source}")
      endif()
      file(STRINGS "${_source}" _uses REGEX "${_name}")
      if(_uses)
        set_property(SOURCE "${_source}" APPEND PROPERTY COMPILE_DEFINITIONS "${_definition}")
      endif()
    endforeach()
  endforeach()
endfunction()

# lirvo_library(<target> [DEPS targets...] [PRIVATE_DEPS targets...])
# Builds every .cpp of the calling folder into a static library (a folder of
# headers only becomes an interface library). Its users see the include roots
# its own sources see, less those of its PRIVATE_DEPS: what only this folder may
# decide on (the delivery facts for the service layer) stays out of its users' reach.
function(lirvo_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT _sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${LIRVO_INCLUDE_ROOTS})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} Threads::Threads)
    return()
  endif()
  add_library(${target} STATIC ${_sources})
  target_include_directories(${target} PUBLIC ${LIRVO_INCLUDE_ROOTS})
  target_compile_options(${target} PRIVATE ${LIRVO_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# lirvo_executable(<target> [SOURCES files...] [DEPS targets...])
# A program from the given sources, or from every .cpp of the calling folder.
function(lirvo_executable target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(_sources ${ARG_SOURCES})
  if(NOT _sources)
    file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  add_executable(${target} ${_sources})
  target_include_directories(${target} PRIVATE ${LIRVO_INCLUDE_ROOTS})
  target_compile_options(${target} PRIVATE ${LIRVO_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} Threads::Threads)
endfunction()

# lirvo_test(<target> [DEPS targets...])
# One GoogleTest executable from every .cpp of the calling folder; each test runs
# in its own process, so process-wide state never leaks between tests.
function(lirvo_test target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${target} ${_sources})
  target_include_directories(${target} PRIVATE ${LIRVO_INCLUDE_ROOTS})
  target_compile_options(${target} PRIVATE ${LIRVO_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} lirvo_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  lirvo_source_definitions(${target} LIRVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Each test's limit: TIMEOUT seconds, 120 by default, set from the test's time on a machine loaded
  # to three times its cores (a second build beside the suite) with a margin of twice that at least.
  # The sanitizers make the launcher's runs several times slower: their tests get five times more.
  if(ARG_TIMEOUT)
    set(_timeout ${ARG_TIMEOUT})
  else()
    set(_timeout 120)
  endif()
  if(LIRVO_SANITIZE)
    math(EXPR _timeout "${_timeout} * 5")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${_timeout})
endfunction()

# lirvo_layer_probe(<name> TARGET <target> ALLOWED <header> FORBIDDEN <header>)
# A test that compiles, with exactly the include paths of <target>, first the
# allowed header (which must compile) and then the forbidden one, which must
# not be found. The test is WILL_FAIL: the forbidden compile failing as
# expected is its pass; anything else (the forbidden header found, the allowed
# one not compiling) reports itself and passes the script, which fails the test.
function(lirvo_layer_probe name)
  cmake_parse_arguments(ARG "" "TARGET;ALLOWED;FORBIDDEN" "" ${ARGN})
  add_test(NAME Layers.${name}
           COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER}
                   "-DINCLUDES=$<JOIN:$<TARGET_PROPERTY:${ARG_TARGET},INCLUDE_DIRECTORIES>,|>"
                   -DALLOWED=${ARG_ALLOWED} -DFORBIDDEN=${ARG_FORBIDDEN} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}
                   -P ${CMAKE_SOURCE_DIR}/cmake/LayerProbe.cmake)
  # Two compiles: up to 31 s with the machine loaded to three times its cores.
  set_tests_properties(Layers.${name} PROPERTIES WILL_FAIL TRUE TIMEOUT 150)
endfunction()

# ---- The launcher's own link ------------------------------------------------
# A launcher run is short, and loading shared objects is much of its start: the dynamic loader
# maps each one, looks up every symbol across all of them and copies the pages it relocates
# (each such page fault is costly on the machines here). The `lirvo` program therefore links
# the system libraries that ship a static archive from that archive; the test programs keep the
# shared objects, so their links stay as fast as they were. cpp-httplib ships no archive, and its
# shared object needs OpenSSL's and the C++ runtime's: those stay shared (two copies of one
# library in a process would not share its state).
#
# A shared library named here is replaced, in every project target's link list, by a generator
# expression that picks the archives for a program that sets LIRVO_STATIC_SYSTEM_LIBRARIES and
# the shared library for every other. Each entry below: the link item, then the archives it
# becomes (library names, each followed by the archives it needs), separated by commas.
# Rewrites the link lists once every folder has been added (see above).
function(lirvo_link_static_twins)
  set(_twins
      "ICU::uc=icuuc,icudata"
      "ICU::i18n=icui18n,icuuc,icudata"
      "SQLite::SQLite3=sqlite3"
      "PkgConfig::PNG=png16"
      "PkgConfig::STB=stb"
      "${LIRVO_READLINE}=readline,tinfo") # app/: the prompt's line editing
  set(_static "$<BOOL:$<TARGET_PROPERTY:LIRVO_STATIC_SYSTEM_LIBRARIES>>")
  set(_keys)
  foreach(_twin IN LISTS _twins)
    string(REGEX MATCH "^(.+)=(.+)$" _match "${_twin}")
    if(NOT _match)
      continue()
    endif()
    set(_key "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" _names "${CMAKE_MATCH_2}")
    set(_archives)
    foreach(_name IN LISTS _names)
      string(MAKE_C_IDENTIFIER "LIRVO_STATIC_${_name}" _var)
      find_library(${_var} NAMES lib${_name}.a NO_CACHE)
      if(NOT ${_var})
        # No archive for this one on this machine: the program keeps the shared library.
        set(_archives)
        break()
      endif()
      list(APPEND _archives "${${_var}}")
    endforeach()
    if(NOT _archives)
      continue()
    endif()
    set(_items)
    foreach(_archive IN LISTS _archives)
      list(APPEND _items "$<${_static}:${_archive}>")
    endforeach()
    # What the archives themselves link (their shared objects name it).
    list(APPEND _items "$<${_static}:m>" "$<${_static}:${CMAKE_DL_LIBS}>" "$<$<NOT:${_static}>:${_key}>")
    list(APPEND _keys "${_key}")
    string(MAKE_C_IDENTIFIER "${_key}" _id)
    set(_replace_${_id} "${_items}")
  endforeach()
  get_property(_dirs GLOBAL PROPERTY LIRVO_LAYER_DIRS)
  foreach(_dir IN LISTS _dirs)
    get_property(_targets DIRECTORY "${_dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target IN LISTS _targets)
      foreach(_property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(_links ${_target} ${_property})
        if(NOT _links)
          continue()
        endif()
        set(_changed FALSE)
        set(_new)
        foreach(_link IN LISTS _links)
          set(_inner "${_link}")
          set(_linkOnly FALSE)
          if(_link MATCHES "^\\$<LINK_ONLY:(.+)>$")
            set(_inner "${CMAKE_MATCH_1}")
            set(_linkOnly TRUE)
          endif()
          if(NOT _inner IN_LIST _keys)
            list(APPEND _new "${_link}")
            continue()
          endif()
          set(_changed TRUE)
          string(MAKE_C_IDENTIFIER "${_inner}" _id)
          foreach(_item IN LISTS _replace_${_id})
            if(_linkOnly)
              list(APPEND _new "$<LINK_ONLY:${_item}>")
            else()
              list(APPEND _new "${_item}")
            endif()
          endforeach()
        endforeach()
        if(_changed)
          set_property(TARGET ${_target} PROPERTY ${_property} "${_new}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
