cmake_minimum_required(VERSION 3.22)

# Fails when a library includes or links a library that stands above it, or when a topic folder of a library
# includes a topic that comes after it. Run as: cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake
#
# The layers, lowest first. A layer may use any layer before it except those named after "!", which stand
# beside it (the models and the document share foundation with the toolkit but never use it). A folder that
# does not exist yet is simply skipped; a folder inside a layer belongs to it unless it is a layer of its own
# (tool/crash is part of tool, tool/pages is a layer).
set(layers
    "platform"
    "protocol"
    "foundation"
    "content"
    "widgets"
    "model/native!widgets"
    "model/config!widgets"
    "document!widgets"
    "network"
    "scenarios"
    "tool/pages"
    "tool/pages/roleio"
    "tool/pages/system"
    "tool/pages/advnet!tool/pages/roleio!tool/pages/system"
    "tool/diagnostics"
    "tool"
    "hub"
    "setup")

# Topic folders of a layer, lowest first: a topic may include itself and the topics before it.
set(topics_widgets base look graphs logo markup help buttons editors lists grid popups)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(names "")
foreach(entry IN LISTS layers)
    string(REPLACE "!" ";" parts "${entry}")
    list(POP_FRONT parts name)
    list(APPEND names "${name}")
    string(MAKE_C_IDENTIFIER "${name}" id)
    set(beside_${id} ${parts})
endforeach()
list(LENGTH names layer_count)
math(EXPR last_layer "${layer_count} - 1")

# The index of the layer a relative path belongs to (the longest layer name it starts with), or -1.
function(layer_of path out)
    set(best -1)
    set(best_length 0)
    foreach(i RANGE ${last_layer})
        list(GET names ${i} name)
        string(FIND "${path}/" "${name}/" position)
        string(LENGTH "${name}" length)
        if(position EQUAL 0 AND length GREATER best_length)
            set(best ${i})
            set(best_length ${length})
        endif()
    endforeach()
    set(${out} ${best} PARENT_SCOPE)
endfunction()

set(violations "")

# Whether the layer of index `from` may use the layer of index `to`; appends a violation otherwise.
function(check_use from to what)
    if(to LESS 0 OR from LESS 0 OR from EQUAL to)
        return()
    endif()
    list(GET names ${from} from_name)
    list(GET names ${to} to_name)
    string(MAKE_C_IDENTIFIER "${from_name}" id)
    if(to GREATER from)
        set(v "${what} (${to_name} stands above ${from_name})")
    elseif("${to_name}" IN_LIST beside_${id})
        set(v "${what} (${to_name} stands beside ${from_name})")
    else()
        return()
    endif()
    set(violations "${violations};${v}" PARENT_SCOPE)
endfunction()

# The topic of a path inside a layer (its first folder below the layer), or empty.
function(topic_of path layer_name out)
    string(LENGTH "${layer_name}/" prefix)
    string(SUBSTRING "${path}" ${prefix} -1 rest)
    set(topic "")
    if(rest MATCHES "^([^/]+)/")
        set(topic "${CMAKE_MATCH_1}")
    endif()
    set(${out} "${topic}" PARENT_SCOPE)
endfunction()

# Includes: every quoted include of every source file in a layer folder.
set(sources "")
foreach(name IN LISTS names)
    if(IS_DIRECTORY "${SOURCE_DIR}/${name}")
        file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}"
             "${SOURCE_DIR}/${name}/*.h" "${SOURCE_DIR}/${name}/*.hpp" "${SOURCE_DIR}/${name}/*.cpp"
             "${SOURCE_DIR}/${name}/*.c" "${SOURCE_DIR}/${name}/*.mm")
        list(APPEND sources ${found})
    endif()
endforeach()
list(REMOVE_DUPLICATES sources)
list(SORT sources)

foreach(source IN LISTS sources)
    layer_of("${source}" from)
    list(GET names ${from} from_name)
    string(MAKE_C_IDENTIFIER "${from_name}" from_id)
    file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
        layer_of("${included}" to)
        check_use(${from} ${to} "${source} includes ${included}")
        if(to EQUAL from AND DEFINED topics_${from_id})
            topic_of("${source}" "${from_name}" source_topic)
            topic_of("${included}" "${from_name}" included_topic)
            list(FIND topics_${from_id} "${source_topic}" source_rank)
            list(FIND topics_${from_id} "${included_topic}" included_rank)
            if(source_rank GREATER_EQUAL 0 AND included_rank GREATER source_rank)
                list(APPEND violations
                     "${source} includes ${included} (${from_name}/${included_topic} comes after ${from_name}/${source_topic})")
            endif()
        endif()
    endforeach()
endforeach()

# Links: the targets each layer's CMake files define, then every target they link.
set(cmake_files "")
foreach(name IN LISTS names)
    if(IS_DIRECTORY "${SOURCE_DIR}/${name}")
        file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${name}/CMakeLists.txt")
        list(APPEND cmake_files ${found})
    endif()
endforeach()
list(REMOVE_DUPLICATES cmake_files)
list(SORT cmake_files)

set(keywords PUBLIC PRIVATE INTERFACE LIBS PRIVATE_LIBS FOLDERS EXCLUDE)
foreach(cmake_file IN LISTS cmake_files)
    file(READ "${SOURCE_DIR}/${cmake_file}" text)
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")
    string(REPLACE ";" " " text "${text}")
    string(REPLACE "\n" " " text "${text}")
    set(content_${cmake_file} "${text}")
    layer_of("${cmake_file}" layer)
    string(REGEX MATCHALL "(tarvik_add_library|add_library|add_executable|juce_add_binary_data)[ \t]*\\([ \t]*[A-Za-z0-9_]+"
           definitions "${text}")
    foreach(definition IN LISTS definitions)
        string(REGEX REPLACE "^.*\\([ \t]*" "" target "${definition}")
        set(layer_of_target_${target} ${layer})
    endforeach()
endforeach()

foreach(cmake_file IN LISTS cmake_files)
    layer_of("${cmake_file}" folder_layer)
    string(REGEX MATCHALL "(tarvik_add_library|target_link_libraries)[ \t]*\\([^)]*\\)" calls "${content_${cmake_file}}")
    foreach(call IN LISTS calls)
        string(REGEX REPLACE "^[a-z_]+[ \t]*\\((.*)\\)$" "\\1" arguments "${call}")
        separate_arguments(arguments UNIX_COMMAND "${arguments}")
        list(POP_FRONT arguments linker)
        set(from ${folder_layer})
        if(DEFINED layer_of_target_${linker})
            set(from ${layer_of_target_${linker}})
        endif()
        foreach(argument IN LISTS arguments)
            if(NOT argument IN_LIST keywords AND DEFINED layer_of_target_${argument})
                check_use(${from} ${layer_of_target_${argument}} "${cmake_file}: ${linker} links ${argument}")
            endif()
        endforeach()
    endforeach()
endforeach()

list(FILTER violations EXCLUDE REGEX "^$")
list(LENGTH sources source_count)
list(LENGTH cmake_files cmake_count)
if(violations)
    list(LENGTH violations violation_count)
    foreach(v IN LISTS violations)
        message("upward: ${v}")
    endforeach()
    message(FATAL_ERROR "Includes or links pointing the wrong way: ${violation_count}")
endif()
message("Layers in order: ${source_count} source files and ${cmake_count} CMake files checked")
