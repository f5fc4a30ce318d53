cmake_minimum_required(VERSION 3.25)

# Run by Layers.SrcOrder: the order of src/ (cmake/LayerOrder.cmake) judges each edge below as
# written. The refused ones are the edges the Layers.* probes keep out of reach, plus the pairs
# that sit beside each other; the accepted ones are edges the client has today.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/LayerOrder.cmake)

# from, to, what the order says: ok, above (to stands above from) or beside.
set(_cases
    "foundation/image foundation/http ok"
    "foundation/http foundation/json beside"
    "foundation/json foundation/http beside"
    "foundation/sql storage above"
    "storage foundation/sql ok"
    "storage service above"
    "service storage ok"
    "service foundation/json ok"
    "service connect beside"
    "service shell above"
    "connect foundation/json ok"
    "connect storage beside"
    "connect analytics above"
    "connect kiteui above"
    "analytics connect ok"
    "analytics social beside"
    "social connect ok"
    "social shell above"
    "shell social ok"
    "shell foundation/image ok"
    "shell search above"
    "kiteui shell ok"
    "kiteui search beside"
    "search shell ok"
    "search hotel above"
    "hotel search ok"
    "hotel social ok"
    "hotel user beside"
    "hotel review above"
    "user search ok"
    "user hotel beside"
    "review hotel ok"
    "review user ok"
    "review foundation/sql ok")

set(_failures)
foreach(_case IN LISTS _cases)
  separate_arguments(_words UNIX_COMMAND "${_case}")
  list(GET _words 0 _from)
  list(GET _words 1 _to)
  list(GET _words 2 _expected)
  lirvo_src_layer_edge("${_from}" "${_to}" _reason)
  if(_reason MATCHES ";")
    list(APPEND _failures "src/${_from} -> src/${_to}: the reason is a list, not one sentence")
  endif()
  if(NOT _reason)
    set(_got ok)
  elseif(_reason MATCHES "stands above")
    set(_got above)
  elseif(_reason MATCHES "stands beside")
    set(_got beside)
  else()
    set(_got "${_reason}")
  endif()
  if(NOT _got STREQUAL _expected)
    list(APPEND _failures "src/${_from} -> src/${_to}: expected ${_expected}, got ${_got}")
  endif()
endforeach()

# A folder the table does not know is refused, naming the table.
lirvo_src_layer_edge("nowhere" "shell" _reason)
if(NOT _reason MATCHES "src/nowhere has no row")
  list(APPEND _failures "src/nowhere -> src/shell: expected no row, got \"${_reason}\"")
endif()

if(_failures)
  list(JOIN _failures "\n  " _text)
  message(FATAL_ERROR "the order of src/ judges these edges wrongly:\n  ${_text}")
endif()
