# SPDX-License-Identifier: Apache-2.0
# The helpers every folder's CMakeLists.txt uses to declare its library, its
# tests and its fuzz targets.

# A static library of one layer. Sources include headers by their path from
# the repository root ("catalog/message_catalog.h"); the layers it builds on
# are named with target_link_libraries, so a call into a layer that is not
# linked fails to link.
function(phrase_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# The tests of one folder: every tests/*_test.cpp beside the folder's code,
# built into one GoogleTest program that CTest runs test by test (each test
# case in a process of its own); nothing happens when the tests are not built.
#   phrase_tests(name LIBRARIES targets... [SOURCE_DIR dir]
#                [DEFINITIONS defs...] [DEPENDS targets...] [PROPERTIES props...])
# SOURCE_DIR replaces the folder's tests/ (the top-level tests/ folder names
# itself). DEPENDS names programs the tests run, PROPERTIES go to every test
# case (typically ENVIRONMENT with $<TARGET_FILE:program>).
function(phrase_tests name)
    if(NOT BUILD_TESTING)
        return()
    endif()
    cmake_parse_arguments(ARG "" "SOURCE_DIR" "LIBRARIES;DEFINITIONS;DEPENDS;PROPERTIES" ${ARGN})
    if(NOT ARG_SOURCE_DIR)
        set(ARG_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${ARG_SOURCE_DIR}/*_test.cpp)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
    if(ARG_DEFINITIONS)
        target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    endif()
    if(ARG_DEPENDS)
        add_dependencies(${name} ${ARG_DEPENDS})
    endif()
    if(ARG_PROPERTIES)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

if(PHRASE_FUZZ)
    # `cmake --build DIR --target fuzzers` builds every libFuzzer target.
    add_custom_target(fuzzers)
endif()

# A fuzz target: a source file defining LLVMFuzzerTestOneInput and the
# libraries it exercises. Two programs are made of it:
# - NAME_replay (with the tests): runs every seed once through a plain main,
#   so the seeds are a test with any compiler; test NAME_replay.
# - NAME (with -DPHRASE_FUZZ=ON, clang): the libFuzzer program; test NAME_run
#   fuzzes for ten seconds from the seeds. New inputs go to NAME_corpus and
#   crash files to NAME_artifacts in the build folder, never to the seeds.
#   phrase_fuzz_target(NAME SOURCE file LIBRARIES targets... SEEDS dirs...
#                      [OPTIONS libFuzzer flags...])
function(phrase_fuzz_target name)
    cmake_parse_arguments(ARG "" "SOURCE" "LIBRARIES;SEEDS;OPTIONS" ${ARGN})
    if(NOT BUILD_TESTING AND NOT PHRASE_FUZZ)
        return()
    endif()
    add_library(${name}_input OBJECT ${ARG_SOURCE})
    target_link_libraries(${name}_input PUBLIC ${ARG_LIBRARIES})

    if(BUILD_TESTING)
        add_executable(${name}_replay)
        target_link_libraries(${name}_replay PRIVATE ${name}_input fuzz_replay_main)
        add_test(NAME ${name}_replay COMMAND ${name}_replay ${ARG_SEEDS})
    endif()

    if(PHRASE_FUZZ)
        add_executable(${name})
        target_link_libraries(${name} PRIVATE ${name}_input)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        add_dependencies(fuzzers ${name})
        set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
        set(artifacts ${CMAKE_CURRENT_BINARY_DIR}/${name}_artifacts)
        file(MAKE_DIRECTORY ${corpus} ${artifacts})
        add_test(NAME ${name}_run
            COMMAND ${name} -max_total_time=10 -timeout=10 -rss_limit_mb=2048
                -print_final_stats=1 -artifact_prefix=${artifacts}/ ${ARG_OPTIONS}
                ${corpus} ${ARG_SEEDS})
        set_tests_properties(${name}_run PROPERTIES TIMEOUT 120)
    endif()
endfunction()
