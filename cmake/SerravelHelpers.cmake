# serravel_precompile_headers(<target> [QT] [WIDGETS] [TESTS])
# Precompiles the standard headers that nearly every file of the target
# includes; QT adds Qt's string and list headers, WIDGETS its widget headers,
# TESTS GoogleTest's. QT suits only targets whose every file uses Qt: its
# headers define emit, signals and slots as macros.
function(serravel_precompile_headers target)
  if(NOT SERRAVEL_PRECOMPILED_HEADERS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT;WIDGETS;TESTS" "" "" ${ARGN})
  set(headers <algorithm> <functional> <memory> <optional> <string> <vector>)
  if(ARG_QT)
    list(APPEND headers <QByteArray> <QList> <QString> <QStringList>)
  endif()
  if(ARG_WIDGETS)
    list(APPEND headers <QPainter> <QWidget>)
  endif()
  if(ARG_TESTS)
    list(APPEND headers <gmock/gmock.h> <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# serravel_add_test_suite(<name> [MAIN <object library>] SOURCES ... LIBRARIES ... [LABELS ...])
# One GoogleTest executable per test folder, its cases discovered by CTest.
# MAIN defaults to the QCoreApplication test main of tests/fixtures; LABELS
# go to every discovered case (for example "slow").
function(serravel_add_test_suite name)
  cmake_parse_arguments(ARG "" "MAIN" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN serravel_test_main_core)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} ${ARG_MAIN} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(SERRAVEL_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} REUSE_FROM serravel_test_fixtures)
  endif()
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  # Parameterised cases are named by their name generators; the printed
  # parameter would add heap bytes that change from build to build.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES ${properties})
endfunction()

# serravel_add_zlib_run(<name> <filter>)
# With ISA-L built in, the cases of the suite that match the GoogleTest
# filter run a second time on zlib alone (suffix "/zlib"), as a build without
# ISA-L runs them. The suite's main must know "--zlib-only".
function(serravel_add_zlib_run name filter)
  if(SERRAVEL_USE_ISAL)
    gtest_discover_tests(${name}
      EXTRA_ARGS --zlib-only
      TEST_SUFFIX /zlib
      TEST_FILTER "${filter}"
      TEST_LIST ${name}_zlib_tests
      DISCOVERY_TIMEOUT 60
      NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# serravel_embed_text(<target> <input> <symbol>)
# Compiles a text file into the target as `extern const unsigned char <symbol>[]`
# (NUL-terminated) plus `<symbol>Size`.
function(serravel_embed_text target input symbol)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
    COMMENT "Embedding ${input}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
