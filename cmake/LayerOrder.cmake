# The order of the client's folders (src/), bottom up: one row per folder, naming the folders it
# stands on. A folder may link what it stands on and, through them, everything below; a link to
# a folder above it, or beside it (one it does not stand on, such as a sibling), stops the
# configuration. A name that holds folders (foundation) stands for every folder in it. A row names
# only folders of the rows before it, so the order can hold no cycle. A new src/ folder needs a row.
set(LIRVO_SRC_LAYERS
    "foundation/encoding:"
    "foundation/json:"
    "foundation/sql:"
    "foundation/http:"
    "foundation/image: foundation/http"
    "storage: foundation"
    "service: storage"
    "connect: foundation"
    "analytics: connect"
    "social: connect"
    "shell: service analytics social"
    "kiteui: shell"
    "search: shell"
    "hotel: search"
    "user: search"
    "review: hotel user")

# Platform folders only the tests and the launcher may link: the driver that taps, types and reads
# the screen as a user would. The client itself never drives its own screen.
set(LIRVO_TESTS_ONLY_FOLDERS platform/uitest)

# Reads the table once into LIRVO_SRC_LAYER_FOLDERS (the rows' folders, in order) and, per folder,
# LIRVO_SRC_BELOW_<id>: every folder below it. A malformed row, or one naming a folder no earlier
# row gives, stops with a message naming the row.
macro(lirvo_src_layers_read)
  if(NOT DEFINED LIRVO_SRC_LAYER_FOLDERS)
    set(LIRVO_SRC_LAYER_FOLDERS)
    foreach(_row IN LISTS LIRVO_SRC_LAYERS)
      if(NOT _row MATCHES "^([a-z/]+):(.*)$")
        message(FATAL_ERROR "Layers: the row \"${_row}\" of LIRVO_SRC_LAYERS is not \"folder: folders it stands on\"")
      endif()
      set(_folder "${CMAKE_MATCH_1}")
      string(STRIP "${CMAKE_MATCH_2}" _on)
      separate_arguments(_on UNIX_COMMAND "${_on}")
      if(_folder IN_LIST LIRVO_SRC_LAYER_FOLDERS)
        message(FATAL_ERROR "Layers: src/${_folder} has two rows in LIRVO_SRC_LAYERS")
      endif()
      set(_below)
      foreach(_name IN LISTS _on)
        set(_found FALSE)
        foreach(_earlier IN LISTS LIRVO_SRC_LAYER_FOLDERS)
          if(_earlier STREQUAL _name OR _earlier MATCHES "^${_name}/")
            set(_found TRUE)
            string(MAKE_C_IDENTIFIER "${_earlier}" _id)
            list(APPEND _below "${_earlier}" ${LIRVO_SRC_BELOW_${_id}})
          endif()
        endforeach()
        if(NOT _found)
          message(FATAL_ERROR "Layers: the row of src/${_folder} stands on \"${_name}\", "
                              "which no row before it gives (rows go bottom up)")
        endif()
      endforeach()
      list(REMOVE_DUPLICATES _below)
      string(MAKE_C_IDENTIFIER "${_folder}" _id)
      set(LIRVO_SRC_BELOW_${_id} "${_below}")
      list(APPEND LIRVO_SRC_LAYER_FOLDERS "${_folder}")
    endforeach()
  endif()
endmacro()

# lirvo_src_layer_edge(<from> <to> <out>): whether src/<from> may link src/<to> (folders relative
# to src/). <out> is empty when it may, else the reason, a sentence naming both.
function(lirvo_src_layer_edge from to out)
  lirvo_src_layers_read()
  foreach(_folder IN ITEMS "${from}" "${to}")
    if(NOT _folder IN_LIST LIRVO_SRC_LAYER_FOLDERS)
      set(${out} "src/${_folder} has no row in the order of src/ (LIRVO_SRC_LAYERS, cmake/LayerOrder.cmake)"
          PARENT_SCOPE)
      return()
    endif()
  endforeach()
  string(MAKE_C_IDENTIFIER "${from}" _fromId)
  string(MAKE_C_IDENTIFIER "${to}" _toId)
  if(to IN_LIST LIRVO_SRC_BELOW_${_fromId})
    set(${out} "" PARENT_SCOPE)
  elseif(from STREQUAL to)
    set(${out} "src/${from} links itself" PARENT_SCOPE)
  elseif(from IN_LIST LIRVO_SRC_BELOW_${_toId})
    set(${out} "src/${to} stands above src/${from} in the order of src/ (cmake/LayerOrder.cmake)" PARENT_SCOPE)
  else()
    set(${out} "src/${to} stands beside src/${from} in the order of src/ (cmake/LayerOrder.cmake): neither builds on the other, and what both need goes in a folder below both"
        PARENT_SCOPE)
  endif()
endfunction()

lirvo_src_layers_read()
