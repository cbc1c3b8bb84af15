# The JUCE modules, compiled once into one static library that every target links.
if(WIN32)
    # The Windows build: JUCE's modules from the host's package, the image libraries from the third-party
    # script's prefix (cmake/Windows.cmake).
    include(cmake/Windows.cmake)
    return()
endif()
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(TARVIK_JUCE_DEPS REQUIRED IMPORTED_TARGET freetype2 fontconfig)
# libcurl's headers only: JUCE opens the library (and the twenty-odd it pulls in) on the first web request,
# so a program that makes none never maps it.
pkg_check_modules(TARVIK_CURL REQUIRED libcurl)

add_library(juce_lib STATIC)
target_link_libraries(juce_lib
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_cryptography
    PUBLIC
        PkgConfig::TARVIK_JUCE_DEPS
        PNG::PNG
        JPEG::JPEG
        ZLIB::ZLIB
        Threads::Threads
        ${CMAKE_DL_LIBS}
        rt)

target_compile_definitions(juce_lib
    PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_DARK_SPLASH_SCREEN=1
        JUCE_REPORT_APP_USAGE=0
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_INCLUDE_ZLIB_CODE=0
        JUCE_USE_XRANDR=1
        JUCE_USE_XINERAMA=1
        JUCE_USE_XSHM=1
        JUCE_USE_XRENDER=1
        JUCE_USE_XCURSOR=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# JUCE's recommended flags add -g -O0 (Debug) after every flag of its consumers. The ASan builds, which run the GUI
# tests, compile JUCE itself without them, at their own -O1 and line tables: at -O0 under the sanitizers its
# software renderer paints the start-up overlay so slowly that a busy machine took a minute to start the tool.
# The CI builds (instrumented, ThreadSanitizer) keep only line tables, all that their reports need: full debug
# information made their objects a third larger and their links slower, for debuggers that CI never runs.
if(TARVIK_FUZZ)
    target_compile_options(juce_lib INTERFACE -O0 -gline-tables-only)
elseif(TARVIK_SANITIZE)
    target_link_libraries(juce_lib INTERFACE juce::juce_recommended_config_flags)
elseif(TARVIK_TSAN)
    target_compile_options(juce_lib PUBLIC -O0 -gline-tables-only)
else()
    target_link_libraries(juce_lib PUBLIC juce::juce_recommended_config_flags)
endif()

target_include_directories(juce_lib PRIVATE ${TARVIK_CURL_INCLUDE_DIRS})

# Consumers see the module headers and the same settings the library was compiled with.
target_include_directories(juce_lib INTERFACE $<TARGET_PROPERTY:juce_lib,INCLUDE_DIRECTORIES>)
target_compile_definitions(juce_lib INTERFACE $<TARGET_PROPERTY:juce_lib,COMPILE_DEFINITIONS>)
set_target_properties(juce_lib PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
# JUCE's own sources are not ours to warn about.
target_compile_options(juce_lib PRIVATE -w)
if(TARVIK_FUZZ OR TARVIK_SANITIZE)
    # JUCE opens the X libraries at run time and closes them at shutdown, before the leak check, which then can
    # name neither them nor their allocations. Linked from the start they stay mapped, and the suppressions file
    # can name them.
    target_link_libraries(juce_lib INTERFACE
        "-Wl,--push-state,--no-as-needed,-lX11,-lXext,-lXcursor,-lXinerama,-lXrender,-lXrandr,--pop-state")
endif()
if(TARVIK_FUZZ)
    # Sanitized, but without coverage: the fuzzers steer by our code, and JUCE's edges would multiply the
    # counters that libFuzzer scans after every input.
    target_compile_options(juce_lib PRIVATE -fno-sanitize=fuzzer-no-link)
endif()
