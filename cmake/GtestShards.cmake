# tavro_gtest_shards(TARGET PREFIX NAME [SHARDS N] [ALONE SUITE...] [WORKING_DIRECTORY DIR])
# The tests of the gtest program TARGET as N ctest tests, NAME.0 to NAME.N-1 (NAME alone when N
# is 1): gtest's own shards, which deal the program's tests out in turn. Each shard is one
# process, and where starting a process is dear (a fork, the loader's relocations, ctest's own
# dispatch) that is most of a short test's cost. A suite named in ALONE, whose tests look at the
# process they run in (the libraries mapped so far, say), runs in a process of its own instead,
# NAME.SUITE. A failure's output names the gtest test; one suite or test alone is the program
# with --gtest_filter=SUITE.* or SUITE.NAME.
function(tavro_gtest_shards target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;WORKING_DIRECTORY;SHARDS" "ALONE")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(NOT arg_SHARDS)
    set(arg_SHARDS 1)
  endif()
  set(env "")
  if(arg_ALONE)
    set(others "")
    foreach(suite ${arg_ALONE})
      add_test(NAME ${arg_PREFIX}.${suite} COMMAND ${target} --gtest_filter=${suite}.*
               WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
      list(APPEND others "${suite}.*")
    endforeach()
    list(JOIN others ":" others)
    set(env "GTEST_FILTER=-${others}")
  endif()
  if(arg_SHARDS EQUAL 1)
    add_test(NAME ${arg_PREFIX} COMMAND ${target} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
    set_tests_properties(${arg_PREFIX} PROPERTIES COST 5 ENVIRONMENT "${env}")
    return()
  endif()
  math(EXPR last "${arg_SHARDS} - 1")
  foreach(k RANGE ${last})
    add_test(NAME ${arg_PREFIX}.${k} COMMAND ${target} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
    # started before the short tests, as the sweeps are: each shard takes about a second
    set_tests_properties(${arg_PREFIX}.${k} PROPERTIES COST 5
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${arg_SHARDS};GTEST_SHARD_INDEX=${k}")
  endforeach()
endfunction()
