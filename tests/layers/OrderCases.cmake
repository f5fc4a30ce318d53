cmake_minimum_required(VERSION 3.25)

# Run by Layers.Order: the orders of platform/, src/ and app/ (cmake/LayerOrder.cmake) judge each
# edge below as written, and the private folders' rows each link to one. The refused ones are the edges the Layers.* probes keep out of reach, plus
# the pairs that sit beside each other; the accepted ones are edges the platform, the client and
# the launcher have today. A name with a row of its own (net) is that folder alone, not net/tool.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/LayerOrder.cmake)

# layer, from, to, what the order says: ok, above (to stands above from), beside or links-itself.
set(_cases
    "platform core net above"
    "platform net core ok"
    "platform imaging net beside"
    "platform device imaging ok"
    "platform device ui above"
    "platform ui device ok"
    "platform ui net beside"
    "platform contacts ui beside"
    "platform compose ui ok"
    "platform map location ok"
    "platform map net beside"
    "platform web net ok"
    "platform web net/tool beside"
    "platform net/tool net ok"
    "platform uitest compose ok"
    "platform compose uitest above"
    "platform photos compose beside"
    "src foundation/image foundation/http ok"
    "src foundation/http foundation/deliveryrecord ok"
    "src foundation/delivery foundation/deliveryrecord ok"
    "src foundation/deliveryrecord foundation/http above"
    "src foundation/http foundation/json beside"
    "src foundation/json foundation/http beside"
    "src foundation/sql storage above"
    "src storage foundation/sql ok"
    "src storage service above"
    "src service storage ok"
    "src service foundation/json ok"
    "src service connect beside"
    "src service shell above"
    "src connect foundation/json ok"
    "src connect storage beside"
    "src connect analytics above"
    "src connect kiteui above"
    "src analytics connect ok"
    "src analytics social beside"
    "src social connect ok"
    "src social shell above"
    "src shell social ok"
    "src shell foundation/image ok"
    "src shell search above"
    "src kiteui shell ok"
    "src kiteui search beside"
    "src search shell ok"
    "src search hotel above"
    "src hotel search ok"
    "src hotel social ok"
    "src hotel user beside"
    "src hotel review above"
    "src user search ok"
    "src user hotel beside"
    "src review hotel ok"
    "src review user ok"
    "src review foundation/sql ok"
    "app world world links-itself"
    "app launcher world ok"
    "app world launcher above"
    "app explorer launcher ok"
    "app explorer world ok"
    "app launcher explorer above"
    "app world explorer above")

set(_failures)
foreach(_case IN LISTS _cases)
  separate_arguments(_words UNIX_COMMAND "${_case}")
  list(GET _words 0 _layer)
  list(GET _words 1 _from)
  list(GET _words 2 _to)
  list(GET _words 3 _expected)
  lirvo_layer_edge(${_layer} "${_from}" "${_to}" _reason)
  if(_reason MATCHES ";")
    list(APPEND _failures "${_layer}/${_from} -> ${_layer}/${_to}: the reason is a list, not one sentence")
  endif()
  if(NOT _reason)
    set(_got ok)
  elseif(_reason MATCHES "stands above")
    set(_got above)
  elseif(_reason MATCHES "stands beside")
    set(_got beside)
  elseif(_reason MATCHES "links itself")
    set(_got links-itself)
  else()
    set(_got "${_reason}")
  endif()
  if(NOT _got STREQUAL _expected)
    list(APPEND _failures "${_layer}/${_from} -> ${_layer}/${_to}: expected ${_expected}, got ${_got}")
  endif()
endforeach()

# A folder the table does not know is refused, naming the table.
lirvo_layer_edge(src "nowhere" "shell" _reason)
if(NOT _reason MATCHES "src/nowhere has no row")
  list(APPEND _failures "src/nowhere -> src/shell: expected no row, got \"${_reason}\"")
endif()

# The private folders (LIRVO_PRIVATE_FOLDERS): linked by the folders their rows name alone, and by
# the tests and benchmarks; refused to every other, with the row's reason. Each case: from, to, ok or
# refused.
set(_accessCases
    "src/service src/foundation/delivery ok"
    "src/hotel src/foundation/delivery refused"
    "src/shell src/foundation/delivery refused"
    "app/world src/foundation/delivery refused"
    "src/foundation/http src/foundation/deliveryrecord ok"
    "src/foundation/delivery src/foundation/deliveryrecord ok"
    "src/service src/foundation/deliveryrecord refused"
    "src/connect platform/sysversion ok"
    "src/social platform/sysversion ok"
    "src/shell platform/sysversion refused"
    "platform/ui platform/sysversion refused"
    "peers/booking platform/sysversion refused"
    "tests/src/service src/foundation/delivery ok"
    "bench/http src/foundation/deliveryrecord ok"
    "src/hotel src/search ok")
foreach(_case IN LISTS _accessCases)
  separate_arguments(_words UNIX_COMMAND "${_case}")
  list(GET _words 0 _from)
  list(GET _words 1 _to)
  list(GET _words 2 _expected)
  lirvo_private_access("${_from}" "${_to}" _reason)
  set(_got ok)
  if(_reason)
    set(_got refused)
    if(NOT _reason MATCHES "^only .* may link ${_to} \\(LIRVO_PRIVATE_FOLDERS, cmake/LayerOrder.cmake\\): ."
       OR _reason MATCHES ";")
      list(APPEND _failures "${_from} -> ${_to}: a refusal without who may and why: ${_reason}")
    endif()
  endif()
  if(NOT _got STREQUAL _expected)
    list(APPEND _failures "${_from} -> ${_to}: expected ${_expected}, got ${_got} (${_reason})")
  endif()
endforeach()

if(_failures)
  list(JOIN _failures "\n  " _text)
  message(FATAL_ERROR "the orders judge these edges wrongly:\n  ${_text}")
endif()
