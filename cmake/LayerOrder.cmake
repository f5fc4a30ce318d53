# The order of the folders inside a layer, bottom up: one row per folder, naming the folders it
# stands on. A folder may link what it stands on and, through them, everything below; a link to
# a folder above it, or beside it (one it does not stand on, such as a sibling), stops the
# configuration. A name that holds folders and has no row (foundation) stands for every folder in
# it. A row names
# only folders of the rows before it, so an order can hold no cycle. A new folder needs a row.

# The stand-in platform's folders (platform/): core at the bottom; imaging, net and location on
# it (net/tool, the proxy-script helper program, on net); device on imaging; the system version to decide on
# (sysversion) on device; the UI kit and the address book on device; the composers, the photo
# library, maps, passes, the inter-app world and web views on the UI kit; the screen driver on the
# UI kit and the composers.
set(LIRVO_PLATFORM_LAYERS
    "core:"
    "imaging: core"
    "net: core"
    "net/tool: net"
    "location: core"
    "device: imaging"
    "sysversion: device"
    "ui: device"
    "contacts: device"
    "compose: ui"
    "photos: ui"
    "map: ui location"
    "passes: ui"
    "phone: ui"
    "web: ui net"
    "uitest: ui compose")

# The client's folders (src/).
set(LIRVO_SRC_LAYERS
    "foundation/encoding:"
    "foundation/json:"
    "foundation/sql:"
    "foundation/deliveryrecord:"
    "foundation/http: foundation/deliveryrecord"
    "foundation/delivery: foundation/http"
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

# The launcher's folders (app/): the phone's world with the stand-ins, the launcher on it, the
# explorer on the launcher. The program itself (app/main.cpp) stands on all of them.
set(LIRVO_APP_LAYERS
    "world:"
    "launcher: world"
    "explorer: launcher")

# Platform folders only the tests and the launcher may link: the driver that taps, types and reads
# the screen as a user would. The client itself never drives its own screen.
set(LIRVO_TESTS_ONLY_FOLDERS platform/uitest)

# The folders only some may link, whatever the orders let: a row each, "folder: the folders that
# alone may link it | why" (no semicolon: it would end the row), every folder named from the checkout. A link to one from any other
# folder of platform/, src/, app/ or peers/, made by a target itself or handed on to it by a PUBLIC
# or INTERFACE link of one it links, stops the configuration with the row's reason; so does an
# include of its headers (scripts/layer-includes) and a library that needs a symbol it defines
# (scripts/system-calls). A PRIVATE link hands nothing on ($<LINK_ONLY:...> is no access), and the
# tests and benchmarks may link any of them.
set(LIRVO_PRIVATE_FOLDERS
    "src/foundation/delivery: src/service | only the service layer decides whether a change may have arrived (RequestDelivery), and the screens hear the ChangeOutcome it decided"
    "src/foundation/deliveryrecord: src/foundation/http src/foundation/delivery | the HTTP engine records there what a failed request tells of its delivery, and only RequestDelivery reads it, for the service layer to decide on"
    "platform/sysversion: src/connect src/social | only the vendors' kits decide on the system version as a number, as their vendors' kits do: the screens ask ui::SystemLook, and reports take the version's text from device::DeviceFacts")

# The layers whose folders keep an order of their own, each in the table LIRVO_<LAYER>_LAYERS.
set(LIRVO_ORDERED_LAYERS platform src app)

# lirvo_layers_read(<layer>): reads LIRVO_<LAYER>_LAYERS once into LIRVO_<LAYER>_LAYER_FOLDERS
# (the rows' folders, in order) and, per folder, LIRVO_<LAYER>_BELOW_<id>: every folder below it.
# A malformed row, or one naming a folder no earlier row gives, stops with a message naming the row.
macro(lirvo_layers_read layer)
  string(TOUPPER "${layer}" _LAYER)
  if(NOT DEFINED LIRVO_${_LAYER}_LAYER_FOLDERS)
    set(LIRVO_${_LAYER}_LAYER_FOLDERS)
    foreach(_row IN LISTS LIRVO_${_LAYER}_LAYERS)
      if(NOT _row MATCHES "^([a-z/]+):(.*)$")
        message(FATAL_ERROR "Layers: the row \"${_row}\" of LIRVO_${_LAYER}_LAYERS is not \"folder: folders it stands on\"")
      endif()
      set(_folder "${CMAKE_MATCH_1}")
      string(STRIP "${CMAKE_MATCH_2}" _on)
      separate_arguments(_on UNIX_COMMAND "${_on}")
      if(_folder IN_LIST LIRVO_${_LAYER}_LAYER_FOLDERS)
        message(FATAL_ERROR "Layers: ${layer}/${_folder} has two rows in LIRVO_${_LAYER}_LAYERS")
      endif()
      set(_below)
      foreach(_name IN LISTS _on)
        set(_found FALSE)
        # A name with a row of its own is that folder alone (net, not net/tool).
        set(_prefix "^${_name}/")
        if(_name IN_LIST LIRVO_${_LAYER}_LAYER_FOLDERS)
          set(_prefix "^${_name}$")
        endif()
        foreach(_earlier IN LISTS LIRVO_${_LAYER}_LAYER_FOLDERS)
          if(_earlier MATCHES "${_prefix}")
            set(_found TRUE)
            string(MAKE_C_IDENTIFIER "${_earlier}" _id)
            list(APPEND _below "${_earlier}" ${LIRVO_${_LAYER}_BELOW_${_id}})
          endif()
        endforeach()
        if(NOT _found)
          message(FATAL_ERROR "Layers: the row of ${layer}/${_folder} stands on \"${_name}\", "
                              "which no row before it gives (rows go bottom up)")
        endif()
      endforeach()
      list(REMOVE_DUPLICATES _below)
      string(MAKE_C_IDENTIFIER "${_folder}" _id)
      set(LIRVO_${_LAYER}_BELOW_${_id} "${_below}")
      list(APPEND LIRVO_${_LAYER}_LAYER_FOLDERS "${_folder}")
    endforeach()
  endif()
endmacro()

# lirvo_layer_edge(<layer> <from> <to> <out>): whether <layer>/<from> may link <layer>/<to>
# (folders relative to the layer's root). <out> is empty when it may, else the reason, a sentence
# naming both and the way out.
function(lirvo_layer_edge layer from to out)
  lirvo_layers_read(${layer})
  string(TOUPPER "${layer}" _LAYER)
  set(_table "LIRVO_${_LAYER}_LAYERS, cmake/LayerOrder.cmake")
  foreach(_folder IN ITEMS "${from}" "${to}")
    if(NOT _folder IN_LIST LIRVO_${_LAYER}_LAYER_FOLDERS)
      set(${out} "${layer}/${_folder} has no row in the order of ${layer}/ (${_table}): give it one, naming the folders it stands on"
          PARENT_SCOPE)
      return()
    endif()
  endforeach()
  string(MAKE_C_IDENTIFIER "${from}" _fromId)
  string(MAKE_C_IDENTIFIER "${to}" _toId)
  if(to IN_LIST LIRVO_${_LAYER}_BELOW_${_fromId})
    set(${out} "" PARENT_SCOPE)
  elseif(from STREQUAL to)
    set(${out} "${layer}/${from} links itself" PARENT_SCOPE)
  elseif(from IN_LIST LIRVO_${_LAYER}_BELOW_${_toId})
    string(CONCAT _reason "${layer}/${to} stands above ${layer}/${from} in the order of ${layer}/ (${_table}): "
                  "a folder builds only on the folders below it, so what ${layer}/${from} needs of it moves "
                  "down to a folder both stand on")
    set(${out} "${_reason}" PARENT_SCOPE)
  else()
    string(CONCAT _reason "${layer}/${to} stands beside ${layer}/${from} in the order of ${layer}/ (${_table}): "
                  "neither builds on the other, and what both need goes in a folder below both")
    set(${out} "${_reason}" PARENT_SCOPE)
  endif()
endfunction()

# lirvo_private_folders_read(): reads LIRVO_PRIVATE_FOLDERS once into LIRVO_PRIVATE_FOLDER_NAMES
# (the private folders) and, per folder, LIRVO_PRIVATE_MAY_<id> (the folders that may link it) and
# LIRVO_PRIVATE_WHY_<id>. A malformed row stops with a message naming it.
macro(lirvo_private_folders_read)
  if(NOT DEFINED LIRVO_PRIVATE_FOLDER_NAMES)
    set(LIRVO_PRIVATE_FOLDER_NAMES)
    foreach(_row IN LISTS LIRVO_PRIVATE_FOLDERS)
      if(NOT _row MATCHES "^([a-z/]+):([a-z/ ]+)\\|(.+)$")
        message(FATAL_ERROR "Layers: the row \"${_row}\" of LIRVO_PRIVATE_FOLDERS is not "
                            "\"folder: the folders that alone may link it | why\"")
      endif()
      set(_folder "${CMAKE_MATCH_1}")
      string(STRIP "${CMAKE_MATCH_2}" _may)
      string(STRIP "${CMAKE_MATCH_3}" _why)
      separate_arguments(_may UNIX_COMMAND "${_may}")
      string(MAKE_C_IDENTIFIER "${_folder}" _id)
      list(APPEND LIRVO_PRIVATE_FOLDER_NAMES "${_folder}")
      set(LIRVO_PRIVATE_MAY_${_id} "${_may}")
      set(LIRVO_PRIVATE_WHY_${_id} "${_why}")
    endforeach()
  endif()
endmacro()

# lirvo_private_access(<from> <to> <out>): whether the folder <from> may link the folder <to> (both
# from the checkout) by the private rows. <out> is empty when it may (not a private folder, one of
# those named, the folder itself, a test or benchmark), else the sentence: who may, and why.
function(lirvo_private_access from to out)
  lirvo_private_folders_read()
  set(${out} "" PARENT_SCOPE)
  if(NOT to IN_LIST LIRVO_PRIVATE_FOLDER_NAMES OR from STREQUAL to OR from MATCHES "^(tests|bench)(/|$)")
    return()
  endif()
  string(MAKE_C_IDENTIFIER "${to}" _id)
  if(from IN_LIST LIRVO_PRIVATE_MAY_${_id})
    return()
  endif()
  list(JOIN LIRVO_PRIVATE_MAY_${_id} " and " _may)
  set(${out} "only ${_may} may link ${to} (LIRVO_PRIVATE_FOLDERS, cmake/LayerOrder.cmake): ${LIRVO_PRIVATE_WHY_${_id}}"
      PARENT_SCOPE)
endfunction()

foreach(_layer IN LISTS LIRVO_ORDERED_LAYERS)
  lirvo_layers_read(${_layer})
endforeach()
lirvo_private_folders_read()
