# tarnet_test(NAME SOURCES... LIBS ... [COST seconds]): a GoogleTest program
# run by CTest. COST, for a program whose cases take seconds each, is what
# CTest expects of each before it has timed them: such cases start first, so
# that a parallel run does not end waiting on one begun last.
# In the fuzz build the test programs are defined (so that other lines may
# refer to them) but neither built by default nor run.
function(tarnet_test name)
  cmake_parse_arguments(T "" "COST" "SOURCES;LIBS" ${ARGN})
  if(TARNET_FUZZ)
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Cases are named by their name generators, never by the bytes of their
  # values, which change from build to build.
  set(cost)
  if(T_COST)
    set(cost COST ${T_COST})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "TARNET_BIN_DIR=${TARNET_BIN_DIR}" ${cost})
endfunction()

# tarnet_fuzz(NAME SOURCES... LIBS ... CORPUS dir): a libFuzzer target when
# fuzzing is on; always a replay test that runs the corpus through the same
# entry point, so every crash a fuzzer once found stays a regression test.
function(tarnet_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_CORPUS)
    set(F_CORPUS ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  endif()
  if(TARNET_FUZZ)
    add_executable(${name} ${F_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # What make fuzz builds: the targets and what they link, nothing else of
    # the tree.
    if(NOT TARGET fuzz_targets)
      add_custom_target(fuzz_targets)
    endif()
    add_dependencies(fuzz_targets ${name})
    return()
  endif()
  add_executable(${name}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
  add_test(NAME ${name}_corpus COMMAND ${name}_replay ${F_CORPUS})
endfunction()

# tarnet_test_module(TARGET...): modules and programs that only the tests
# load from the bin folder; the machine does not count them among the
# system's built programs (the list in the bin folder's ".test-modules").
function(tarnet_test_module)
  foreach(target ${ARGN})
    set_property(GLOBAL APPEND PROPERTY TARNET_TEST_MODULES "$<TARGET_FILE_NAME:${target}>")
  endforeach()
endfunction()
