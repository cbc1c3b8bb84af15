cmake_minimum_required(VERSION 3.22)

# Fails when a C++ file of ours is not laid out as .clang-format says, naming the files.
# Run as: cmake -DSOURCE_DIR=<tree> -DCLANG_FORMAT=<program> -P CheckFormat.cmake
if(NOT SOURCE_DIR OR NOT CLANG_FORMAT)
    message(FATAL_ERROR "SOURCE_DIR and CLANG_FORMAT must be set")
endif()

set(folders platform protocol foundation content widgets model document network scenarios tool hub setup tests bench cmake)
set(files "")
foreach(folder IN LISTS folders)
    if(IS_DIRECTORY "${SOURCE_DIR}/${folder}")
        file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
        list(APPEND files ${found})
    endif()
endforeach()
# The layer check's fixture trees are laid out as the faults they show.
list(FILTER files EXCLUDE REGEX "/tests/architecture/fixtures/")

# One run over every file: a program start per file took minutes on a busy machine. Each file that differs
# is named in the messages, as "<file>:<line>:<column>: error: ...".
execute_process(COMMAND "${CLANG_FORMAT}" --style=file --dry-run --Werror ${files}
                WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE messages)
set(unformatted "")
if(NOT result EQUAL 0)
    string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error:" found "${messages}")
    foreach(match IN LISTS found)
        string(REGEX REPLACE ":[0-9]+:[0-9]+: error:$" "" file "${match}")
        file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
        list(APPEND unformatted "${relative}")
    endforeach()
    list(REMOVE_DUPLICATES unformatted)
    if(NOT unformatted)
        message(FATAL_ERROR "clang-format failed (${result}):\n${messages}")
    endif()
endif()

list(LENGTH files checked)
if(unformatted)
    list(JOIN unformatted "\n  " listed)
    message(FATAL_ERROR "Not laid out as .clang-format says (run clang-format -i on them):\n  ${listed}")
endif()
message("Formatted as .clang-format says: ${checked} files")
