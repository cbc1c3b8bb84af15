# Helpers for tests, benchmarks and fuzzers.
find_package(GTest REQUIRED)
include(CTest)

set(TARVIK_WITH_XVFB "${PROJECT_SOURCE_DIR}/tests/support/with-xvfb")
set(TARVIK_LEAK_SUPPRESSIONS "${PROJECT_SOURCE_DIR}/tests/support/leak-suppressions.txt")
set(TARVIK_RACE_SUPPRESSIONS "${PROJECT_SOURCE_DIR}/tests/support/race-suppressions.txt")

# Builds the device simulator before the target and passes its path as the macro DEVSIM_PATH.
function(_tarvik_use_devsim target)
    add_dependencies(${target} devsim)
    target_compile_definitions(${target} PRIVATE DEVSIM_PATH="$<TARGET_FILE:devsim>")
endfunction()

# tarvik_add_test(NAME SOURCES ... LIBS ... [GUI] [NETWORK] [DEVSIM] [SHARDS n] [LABELS ...])
# One GoogleTest executable is one CTest test. GUI tests run under an Xvfb of their own; NETWORK tests create
# network namespaces of their own, named after their process, so they run side by side like the rest. DEVSIM tests
# start the device simulator: it is built first and its path is the macro DEVSIM_PATH. SHARDS cuts a long program
# into n CTest tests NAME_1 ... NAME_n (GoogleTest's sharding), each running every n-th case, side by side.
function(tarvik_add_test name)
    cmake_parse_arguments(ARG "GUI;NETWORK;DEVSIM" "TIMEOUT;SHARDS" "SOURCES;LIBS;LABELS" ${ARGN})
    if(ARG_GUI AND NOT TARVIK_WITH_GUI)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(WIN32)
        if(name IN_LIST TARVIK_WINDOWS_SKIPPED_TESTS)
            # Not built; disabled once the folder's tests are all added, so CTest lists them as not run.
            set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
        endif()
        get_directory_property(deferred TARVIK_WINDOWS_EXCEPTIONS_DEFERRED)
        if(NOT deferred)
            set_directory_properties(PROPERTIES TARVIK_WINDOWS_EXCEPTIONS_DEFERRED ON)
            cmake_language(DEFER CALL _tarvik_apply_windows_exceptions)
        endif()
    endif()
    target_link_libraries(${name} PRIVATE tarvik_options ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    target_compile_options(${name} PRIVATE ${TARVIK_TEST_PROGRAM_FLAGS})
    tarvik_use_pch(${name} LIBS ${ARG_LIBS} TEST)
    tarvik_use_unity_build(${name})
    if(ARG_DEVSIM)
        _tarvik_use_devsim(${name})
    endif()
    set(labels ${ARG_LABELS})
    set(command ${name})
    if(ARG_GUI)
        set(command ${TARVIK_WITH_XVFB} $<TARGET_FILE:${name}>)
        list(APPEND labels gui)
    endif()
    if(ARG_NETWORK)
        list(APPEND labels network)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    set(environment "TARVIK_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARVIK_BUILD_DIR=${PROJECT_BINARY_DIR}")
    if(TARVIK_SANITIZE OR TARVIK_FUZZ)
        # Leaks inside the system's libraries are not ours to fix; the file names each one and why.
        list(APPEND environment "LSAN_OPTIONS=suppressions=${TARVIK_LEAK_SUPPRESSIONS}:print_suppressions=0")
    elseif(TARVIK_TSAN)
        list(APPEND environment
            "TSAN_OPTIONS=suppressions=${TARVIK_RACE_SUPPRESSIONS}:halt_on_error=1:second_deadlock_stack=1")
    endif()
    if(NOT ARG_GUI)
        # Without a display JUCE falls back to :0, where a GUI test's Xvfb may run and then vanish under a
        # headless test; point those at a display no test starts.
        list(APPEND environment "DISPLAY=:9999")
    endif()

    set(tests ${name})
    if(ARG_SHARDS AND ARG_SHARDS GREATER 1)
        set(tests "")
        foreach(shard RANGE 1 ${ARG_SHARDS})
            list(APPEND tests ${name}_${shard})
        endforeach()
    endif()
    set(shard 0)
    foreach(test IN LISTS tests)
        add_test(NAME ${test} COMMAND ${command})
        set(test_environment ${environment})
        if(NOT test STREQUAL name)
            list(APPEND test_environment "GTEST_TOTAL_SHARDS=${ARG_SHARDS}" "GTEST_SHARD_INDEX=${shard}")
            math(EXPR shard "${shard} + 1")
        endif()
        set_tests_properties(${test} PROPERTIES
            TIMEOUT ${ARG_TIMEOUT}
            WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
            ENVIRONMENT "${test_environment}")
        if(labels)
            set_tests_properties(${test} PROPERTIES LABELS "${labels}")
        endif()
        # Until CTest has timed a run itself, the tests that wait on simulated devices and displays start first,
        # so that no long one is left to run alone at the end.
        if(ARG_NETWORK OR ARG_DEVSIM)
            set_tests_properties(${test} PROPERTIES COST 100)
        elseif(ARG_GUI)
            set_tests_properties(${test} PROPERTIES COST 20)
        endif()
        if(ARG_GUI)
            # Each takes one of the display slots that a run's resource file offers (scripts/test-all: at most 8
            # displays at a time); without that file CTest ignores it.
            set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS "displays:1")
        endif()
    endforeach()
endfunction()

# The Windows build's exceptions (cmake/Windows.cmake), applied at the end of a test folder, where its tests (also
# those added without tarvik_add_test) can still be changed.
function(_tarvik_apply_windows_exceptions)
    foreach(test IN LISTS TARVIK_WINDOWS_SKIPPED_TESTS)
        if(TEST ${test})
            set_tests_properties(${test} PROPERTIES DISABLED ON)
        endif()
    endforeach()
    foreach(entry IN LISTS TARVIK_WINDOWS_EXCLUDED_CASES)
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 test)
        list(GET parts 1 filter)
        if(TEST ${test})
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${filter}")
        endif()
    endforeach()
endfunction()

# tarvik_add_benchmark(NAME SOURCES ... LIBS ... [DEVSIM]): built, not run by CI; DEVSIM as for tests.
function(tarvik_add_benchmark name)
    cmake_parse_arguments(ARG "DEVSIM" "" "SOURCES;LIBS" ${ARGN})
    if(NOT TARGET benchmark::benchmark)
        find_package(benchmark REQUIRED)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE tarvik_options ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    target_compile_options(${name} PRIVATE ${TARVIK_TEST_PROGRAM_FLAGS})
    if(ARG_DEVSIM)
        _tarvik_use_devsim(${name})
    endif()
endfunction()

# tarvik_add_fuzzer(NAME SOURCES ... LIBS ... CORPUS dir [REPLAY dir...] [MAX_LEN bytes] [WEIGHT n])
# The source defines LLVMFuzzerTestOneInput. The fuzz build links libFuzzer; every other build links a
# replay main and runs the corpus once as a test, so the target keeps compiling and its seeds keep passing.
# MAX_LEN is the largest input the fuzzer may make (structured inputs need room to grow); WEIGHT is the
# fuzzer's share of the fuzzing minutes (default 1), so decoders that peers and files feed get more. REPLAY folders
# hold inputs that are replayed with the seeds but too costly to fuzz from (deep nesting that once crashed).
if(TARVIK_FUZZ AND NOT TARGET fuzzers)
    add_custom_target(fuzzers)
endif()
function(tarvik_add_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS;MAX_LEN;WEIGHT" "SOURCES;LIBS;REPLAY" ${ARGN})
    if(NOT ARG_MAX_LEN)
        set(ARG_MAX_LEN 4096)
    endif()
    if(NOT ARG_WEIGHT)
        set(ARG_WEIGHT 1)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE tarvik_options ${ARG_LIBS})
    if(TARVIK_FUZZ)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        add_dependencies(fuzzers ${name})
        set_property(GLOBAL APPEND PROPERTY TARVIK_FUZZERS
            "$<TARGET_FILE:${name}>|${ARG_CORPUS}|${ARG_MAX_LEN}|${ARG_WEIGHT}")
        # The seeds pass under the sanitizers too: libFuzzer runs each once and stops.
        add_test(NAME ${name}_corpus COMMAND ${name} -runs=0 "${ARG_CORPUS}" ${ARG_REPLAY})
    else()
        target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp")
        add_test(NAME ${name}_corpus COMMAND ${name} "${ARG_CORPUS}" ${ARG_REPLAY})
    endif()
endfunction()
