# Warning flags for the project's own targets: mansion_warnings(target)
function(mansion_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(MANSION_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A GoogleTest executable for one module: mansion_test(name SOURCES ... LIBS ... [PROPERTIES ...]),
# the properties given to each of its tests.
function(mansion_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE MANSION_TEST_CONTENT_DIR="${MANSION_SOURCE_CONTENT_DIR}"
                                             MANSION_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  mansion_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${T_PROPERTIES})
endfunction()

# A Google Benchmark executable: mansion_bench(name SOURCES ... LIBS ...)
function(mansion_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE MANSION_BENCH_CONTENT_DIR="${MANSION_SOURCE_CONTENT_DIR}")
  mansion_warnings(${name})
endfunction()

# Installed layout (Debian's for games): the programs in games/, their data in share/games/.
include(GNUInstallDirs)
set(MANSION_INSTALL_GAMESDIR "games")
set(MANSION_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/games/mansion")

# The programs find their content relative to themselves (engine::Content::Locate): in the
# build tree through a link to the source tree's content/ beside the program.
function(mansion_link_content target)
  file(CREATE_LINK ${MANSION_SOURCE_CONTENT_DIR} ${CMAKE_CURRENT_BINARY_DIR}/content SYMBOLIC)
endfunction()
