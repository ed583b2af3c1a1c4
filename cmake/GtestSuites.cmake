# tavro_gtest_suites(TARGET PREFIX NAME [WORKING_DIRECTORY DIR] [SHARDS SUITE=N ...])
# One ctest test per gtest suite of TARGET, NAME.SUITE, running the suite's tests in one process:
# start-up is paid once per suite, not once per test. The suites are listed from the program
# after each build. A suite named in SHARDS runs as NAME.SUITE.0 to NAME.SUITE.N-1, gtest's own
# shards of it, so that no one test holds the suite's whole time.
set(TAVRO_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/GtestSuitesWrite.cmake)

function(tavro_gtest_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;WORKING_DIRECTORY" "SHARDS")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  string(REPLACE ";" "," shards "${arg_SHARDS}")
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D OUT=${ctest_file}
            -D PREFIX=${arg_PREFIX} -D WORKDIR=${arg_WORKING_DIRECTORY} -D SHARDS=${shards}
            -P ${TAVRO_GTEST_SUITES_SCRIPT}
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\n"
    "else()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
