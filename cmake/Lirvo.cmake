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

# Include roots: "core/Value.h", "foundation/json/JsonParser.h", "booking/...", "support/...".
set(LIRVO_INCLUDE_ROOTS
    ${CMAKE_SOURCE_DIR}/platform
    ${CMAKE_SOURCE_DIR}/src
    ${CMAKE_SOURCE_DIR}/peers
    ${CMAKE_SOURCE_DIR}/tests)

# lirvo_library(<target> [DEPS targets...])
# Builds every .cpp of the calling folder into a static library.
function(lirvo_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${target} STATIC ${_sources})
  target_include_directories(${target} PUBLIC ${LIRVO_INCLUDE_ROOTS})
  target_compile_options(${target} PRIVATE ${LIRVO_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# lirvo_test(<target> [DEPS targets...])
# One GoogleTest executable from every .cpp of the calling folder; each test runs
# in its own process, so process-wide state never leaks between tests.
function(lirvo_test target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${target} ${_sources})
  target_include_directories(${target} PRIVATE ${LIRVO_INCLUDE_ROOTS})
  target_compile_options(${target} PRIVATE ${LIRVO_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} lirvo_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE LIRVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
