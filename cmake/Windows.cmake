# The Windows build (cmake/MinGWToolchain.cmake, scripts/test-windows): one JUCE library as on Linux, against
# Windows' own APIs, with the image libraries that scripts/build-mingw-thirdparty builds into the build folder.
set(TARVIK_MINGW_PREFIX "${PROJECT_BINARY_DIR}/thirdparty/prefix" CACHE PATH "The third-party libraries built for MinGW")
list(PREPEND CMAKE_FIND_ROOT_PATH "${TARVIK_MINGW_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${TARVIK_MINGW_PREFIX}")

# JUCE's modules are sources: the host's package serves any target.
find_package(JUCE CONFIG REQUIRED NO_CMAKE_FIND_ROOT_PATH
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake /usr/lib/x86_64-linux-gnu/cmake /usr/lib/cmake)

# Static libraries only: the programs run with no DLL beside them.
set(ZLIB_USE_STATIC_LIBS ON)
set(ZLIB_INCLUDE_DIR /usr/x86_64-w64-mingw32/include)
set(ZLIB_LIBRARY /usr/x86_64-w64-mingw32/lib/libz.a)
find_package(ZLIB REQUIRED)
find_library(TARVIK_PNG_LIBRARY NAMES libpng16_static.a libpng16.a libpng.a REQUIRED)
find_library(TARVIK_JPEG_LIBRARY NAMES libjpeg.a REQUIRED)
find_path(TARVIK_THIRDPARTY_INCLUDE png.h REQUIRED)
find_package(Threads REQUIRED)

add_library(juce_lib STATIC)
# Without JUCE's recommended flags, whose -O3 would come after the toolchain's -O2.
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
        ${TARVIK_PNG_LIBRARY}
        ${TARVIK_JPEG_LIBRARY}
        ZLIB::ZLIB
        Threads::Threads
        # What the modules' MinGW libraries leave out: console programs that link the GUI modules need GDI, and
        # the shell and the registry's helpers.
        gdi32 shell32 advapi32 dwmapi)
target_include_directories(juce_lib PUBLIC ${TARVIK_THIRDPARTY_INCLUDE})
if(TARVIK_WINDOWS_PROGRAMS)
    # The toolkit draws its embedded typefaces through FreeType.
    find_library(TARVIK_FREETYPE_LIBRARY NAMES libfreetype.a REQUIRED)
    find_path(TARVIK_FREETYPE_INCLUDE ft2build.h PATH_SUFFIXES freetype2 REQUIRED)
    target_link_libraries(juce_lib PUBLIC ${TARVIK_FREETYPE_LIBRARY} ${TARVIK_PNG_LIBRARY} ZLIB::ZLIB)
    target_include_directories(juce_lib PUBLIC ${TARVIK_FREETYPE_INCLUDE})
endif()

target_compile_definitions(juce_lib
    PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_DARK_SPLASH_SCREEN=1
        JUCE_REPORT_APP_USAGE=0
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_INCLUDE_ZLIB_CODE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # Windows 7's API level and above, as MinGW's headers offer it.
        _WIN32_WINNT=0x0601
        WINVER=0x0601)

target_include_directories(juce_lib INTERFACE $<TARGET_PROPERTY:juce_lib,INCLUDE_DIRECTORIES>)
target_compile_definitions(juce_lib INTERFACE $<TARGET_PROPERTY:juce_lib,COMPILE_DEFINITIONS>)
set_target_properties(juce_lib PROPERTIES
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
target_compile_options(juce_lib PRIVATE -w)

# The device simulator of a Linux build of this tree: the engine's namespace test runs it beside the Windows probe
# (scripts/test-windows --programs builds it).
set(TARVIK_HOST_DEVSIM "" CACHE FILEPATH "The Linux build's device simulator (tests/support/devsim/devsim)")

# CTest runs every program through Wine (tests/support/with-wine: the run's prefix, a time-out, no display).
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/tests/support/with-wine")

# Tests of the Windows build's folders that cannot run there yet, each with the reason: not built, and listed by
# CTest as disabled (cmake/Testing.cmake).
set(TARVIK_WINDOWS_SKIPPED_TESTS
    # Its test HTTP server speaks through POSIX sockets (tests/support/TestHttpServer).
    foundation_webservice
    # These point HOME at a folder of their own with POSIX setenv, which MinGW lacks; and the settings folder on
    # Windows is not under HOME but under the user's application data.
    foundation_common
    foundation_settings
    foundation_settings_large
    # Pipes, devices and links in a file's place are made with POSIX calls, which MinGW lacks.
    foundation_file_read
    foundation_workingmode_files)

# Single cases that fail under Wine, as "test|GoogleTest filter": left out there, each a lead for the Windows work.
set(TARVIK_WINDOWS_EXCLUDED_CASES
    # A reader sees the working-mode marker missing or empty while it is replaced (8,886 of the reads in one
    # run): replacing a file that another thread holds open is not one step there. 300 writes also take 90 s.
    "foundation_workingmode|WorkingModeMonitorTest.AReaderNeverSeesAPartlyWrittenMarker"
    # Wine's sockets are the host's, which hand a socket the traffic of every group any socket on its port joined
    # (Windows itself gives a socket only its own groups); the setting that turns that off has no Windows name.
    "platform_sockets|SocketsContract.ASocketThatLeftAGroupNoLongerGetsItsDatagrams")

# Header-only libraries come from the host's packages, each through a folder of its own, so that no other host
# header is seen.
set(TARVIK_HOST_HEADERS "${PROJECT_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${TARVIK_HOST_HEADERS}")
foreach(header_folder rapidjson)
    if(NOT EXISTS "${TARVIK_HOST_HEADERS}/${header_folder}")
        file(CREATE_LINK "/usr/include/${header_folder}" "${TARVIK_HOST_HEADERS}/${header_folder}" SYMBOLIC)
    endif()
endforeach()
target_include_directories(tarvik_options SYSTEM INTERFACE "${TARVIK_HOST_HEADERS}")
