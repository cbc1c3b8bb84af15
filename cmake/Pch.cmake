# Precompiled JUCE headers. Most of a translation unit's time went into parsing the JUCE module headers, so
# every target that builds on JUCE reuses one precompiled header (and every test one with GoogleTest added).
# A target reuses a header only when it compiles with the same flags, which holds inside one build folder.
option(TARVIK_PCH "Precompile the JUCE (and GoogleTest) headers" ON)

# Targets whose users compile against JUCE; tarvik_add_library adds each library that builds on one of them.
set_property(GLOBAL PROPERTY TARVIK_JUCE_USERS juce_lib)

if(TARVIK_PCH)
    set(tarvik_pch_juce_headers
        <juce_core/juce_core.h>
        <juce_events/juce_events.h>
        <juce_data_structures/juce_data_structures.h>
        <juce_graphics/juce_graphics.h>
        <juce_gui_basics/juce_gui_basics.h>
        <juce_gui_extra/juce_gui_extra.h>
        <juce_cryptography/juce_cryptography.h>)
    add_library(tarvik_pch_juce STATIC "${PROJECT_SOURCE_DIR}/cmake/pch/PchAnchor.cpp")
    target_link_libraries(tarvik_pch_juce PRIVATE tarvik_options juce_lib)
    target_precompile_headers(tarvik_pch_juce PRIVATE ${tarvik_pch_juce_headers})

    # Tests are executables, compiled position-independent for executables rather than for libraries: their
    # header comes from an executable too, or the compiler would refuse it.
    add_executable(tarvik_pch_juce_test "${PROJECT_SOURCE_DIR}/cmake/pch/PchAnchorMain.cpp")
    target_link_libraries(tarvik_pch_juce_test PRIVATE tarvik_options juce_lib GTest::gtest)
    target_precompile_headers(tarvik_pch_juce_test PRIVATE ${tarvik_pch_juce_headers} <gtest/gtest.h>)
    target_compile_options(tarvik_pch_juce_test PRIVATE ${TARVIK_TEST_PROGRAM_FLAGS})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_LAUNCHER)
        target_compile_options(tarvik_pch_juce PRIVATE -fpch-preprocess)
        target_compile_options(tarvik_pch_juce_test PRIVATE -fpch-preprocess)
    endif()
endif()

# tarvik_use_pch(TARGET LIBS... [TEST]): TARGET reuses the JUCE header when one of LIBS builds on JUCE. TEST is
# for test executables; libraries take the plain header.
function(tarvik_use_pch target)
    cmake_parse_arguments(ARG "TEST" "" "LIBS" ${ARGN})
    get_property(users GLOBAL PROPERTY TARVIK_JUCE_USERS)
    set(uses_juce OFF)
    foreach(lib IN LISTS ARG_LIBS)
        if(lib IN_LIST users)
            set(uses_juce ON)
        endif()
    endforeach()
    if(NOT uses_juce)
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY TARVIK_JUCE_USERS ${target})
    get_target_property(type ${target} TYPE)
    if(NOT TARVIK_PCH OR type STREQUAL "INTERFACE_LIBRARY")
        # A header-only library compiles nothing; its users still count as building on JUCE.
        return()
    endif()
    if(ARG_TEST)
        target_precompile_headers(${target} REUSE_FROM tarvik_pch_juce_test)
    else()
        target_precompile_headers(${target} REUSE_FROM tarvik_pch_juce)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_LAUNCHER)
        # Lets ccache cache what is compiled against the precompiled header.
        target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
endfunction()
