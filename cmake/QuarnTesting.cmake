# GoogleTest from the sources Debian ships, and one CTest entry per test executable.

set(QUARN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")

macro(quarn_setup_googletest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${QUARN_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
endmacro()

# quarn_test(<name> SOURCES ... [LIBS ...] [ENVIRONMENT ...] [TIMEOUT seconds])
# One executable and one CTest entry that runs it once; under the cross target CTest runs it
# through the emulator (wine), whose start-up is too slow to pay once per test case.
function(quarn_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  quarn_warnings(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()

# quarn_private_temp(<variable> <name>)
# Sets <variable> to the test environment that gives a test a temporary folder of its own,
# <name>_temp in the current binary folder, on Linux; under wine a process cannot choose its
# temporary folder, and the environment stays empty.
function(quarn_private_temp variable name)
  set(environment "")
  if(NOT WIN32)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name}_temp)
    file(MAKE_DIRECTORY ${folder})
    set(environment TMPDIR=${folder})
  endif()
  set(${variable} ${environment} PARENT_SCOPE)
endfunction()
