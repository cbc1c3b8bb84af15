# Compiler settings shared by every target of ours (not by the JUCE library).
add_library(tarvik_options INTERFACE)
target_include_directories(tarvik_options INTERFACE "${PROJECT_SOURCE_DIR}")
target_compile_features(tarvik_options INTERFACE cxx_std_17)
target_compile_options(tarvik_options INTERFACE -Wall -Wextra -Wno-unused-parameter)

find_package(Threads REQUIRED)
target_link_libraries(tarvik_options INTERFACE Threads::Threads)

set(TARVIK_SANITIZER_FLAGS "")
# Added to the test programs after the flags above (tarvik_add_test and their precompiled header).
set(TARVIK_TEST_PROGRAM_FLAGS "")
if(TARVIK_SANITIZE)
    set(TARVIK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(TARVIK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TARVIK_FUZZ needs clang")
    endif()
    # One build serves the sanitizer tests and the fuzzers: -O1 keeps the fuzzers fast enough to search. Line
    # tables are all that the reports need, and they compile and link much faster than full debug information.
    set(TARVIK_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
        -O1 -gline-tables-only)
    # The test programs' own code is never fuzzed: it stays sanitized, but unoptimised and without coverage, which
    # halves its compile time (the libraries under test keep -O1 and coverage).
    set(TARVIK_TEST_PROGRAM_FLAGS -O0 -fno-sanitize=fuzzer-no-link)
endif()
if(TARVIK_SANITIZER_FLAGS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    list(APPEND TARVIK_SANITIZER_FLAGS "-fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/cmake/sanitizer-ignorelist.txt")
endif()
if(TARVIK_SANITIZER_FLAGS)
    # Instrument everything, JUCE included, so that the runtime sees every allocation.
    add_compile_options(${TARVIK_SANITIZER_FLAGS})
    add_link_options(-fsanitize=address,undefined)
elseif(TARVIK_TSAN)
    # Everything instrumented, JUCE included, so that its locks and threads are seen too.
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -gline-tables-only)
    add_link_options(-fsanitize=thread)
    # The test programs' own code: unoptimised, which compiles in about half the time; still instrumented.
    set(TARVIK_TEST_PROGRAM_FLAGS -O0)
endif()

# A build from scratch spends most of its time on what every source of a target compiles again: the inline code of
# JUCE, the standard library and GoogleTest. In batches of eight it is compiled once per batch. A developer's
# rebuild of one file would recompile its whole batch, hence an option that CI turns on.
function(tarvik_use_unity_build target)
    if(TARVIK_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
endfunction()

# Library folders glob their own sources, so adding a file needs no CMake edit. A library cut into topic
# folders lists them under FOLDERS; LIBS are linked PUBLIC (its headers expose them), PRIVATE_LIBS only where
# no header of the library does.
function(tarvik_add_library name)
    cmake_parse_arguments(ARG "" "" "LIBS;PRIVATE_LIBS;FOLDERS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB folder_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
        list(APPEND sources ${folder_sources})
    endforeach()
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "/${excluded}$")
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_link_libraries(${name} PUBLIC tarvik_options ${ARG_LIBS})
        if(ARG_PRIVATE_LIBS)
            target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LIBS})
        endif()
        tarvik_use_pch(${name} LIBS ${ARG_LIBS} ${ARG_PRIVATE_LIBS})
        tarvik_use_unity_build(${name})
    else()
        # Headers only, so far.
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE tarvik_options ${ARG_LIBS} ${ARG_PRIVATE_LIBS})
        tarvik_use_pch(${name} LIBS ${ARG_LIBS} ${ARG_PRIVATE_LIBS})
    endif()
endfunction()

# The programs' own relocations, packed: the loader applies some 40,000 at every start, and their plain table
# (about 1 MB) is read into memory for it. Only GNU ld can mark the packed form for the C library (lld from 15
# on); the C library reads it from 2.36 on. The other builds and the test programs keep lld.
if(NOT WIN32 AND NOT TARVIK_SANITIZER_FLAGS AND NOT TARVIK_TSAN)
    include(CheckCXXSourceRuns)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=bfd -Wl,-z,pack-relative-relocs)
    check_cxx_source_runs("int main() { return 0; }" TARVIK_PACKS_RELOCATIONS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()
function(tarvik_pack_relocations target)
    if(TARVIK_PACKS_RELOCATIONS)
        target_link_options(${target} PRIVATE -fuse-ld=bfd -Wl,-z,pack-relative-relocs)
    endif()
endfunction()

# lld links the large programs several times faster than the default linker (the sanitized ones and the GUI
# tests, each of which links the whole tool).
if(NOT WIN32)
    find_program(TARVIK_LLD ld.lld)
    if(TARVIK_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()
