# Process-wide state of the engine, checked by a test against a short reviewed list:
#   cmake -DNM=<nm> -DROOT=<source dir> -DLIBRARIES=<lib>|<lib>... -P check_process_state.cmake
# World state lives in the world (docs/engine.md, "What may live in the process"). What the
# compiler gives static storage (function-local statics, namespace-scope and class-static
# variables, thread-locals) is read from the built libraries with nm, so nothing escapes a
# reading of the sources: every object in a writable data section (.bss, .data, .tbss,
# .tdata; constants sit in read-only sections and are not state) whose source is under
# engine/ must be on the list below. The libraries of the toy are read too, for what
# engine/ headers instantiate there.
# Fails naming the file and line of every object not on the list, and every entry of the
# list that names nothing any more (so the list stays short and true).
cmake_policy(VERSION 3.20)
if(NOT NM OR NOT ROOT OR NOT LIBRARIES)
    message(FATAL_ERROR "check_process_state: pass -DNM=<nm> -DROOT=<source dir> -DLIBRARIES=<lib>|<lib>...")
endif()
if(NOT DEFINED ALLOWED)
    set(ALLOWED ${CMAKE_CURRENT_LIST_DIR}/process_state_allowed.txt)
endif()

# "engine/core/world.cpp|World::firstTimeHere()::told|why": the file, the object with its
# namespaces, parameter lists and template arguments left out, and why it may be
# process-wide.
set(allowed)
file(STRINGS ${ALLOWED} entries REGEX "^[^#].*\\|.*\\|")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^([^|]*)\\|([^|]*)\\|.*" "\\1|\\2" key "${entry}")
    string(STRIP "${key}" key)
    list(APPEND allowed "${key}")
endforeach()

# The object's name as the list spells it: no "engine::", no anonymous namespaces, no
# parameter lists or template arguments (they hold '|' and ';' nowhere, but are long).
function(short_name symbol out)
    set(s "${symbol}")
    string(REPLACE "(anonymous namespace)::" "" s "${s}")
    string(REGEX REPLACE "^engine::" "" s "${s}")
    string(REGEX REPLACE "\\[abi:[a-z0-9]+\\]" "" s "${s}")
    foreach(round RANGE 8)
        string(REGEX REPLACE "<[^<>]*>" "" s "${s}")
        string(REGEX REPLACE "\\([^()]*\\)" "@" s "${s}")
    endforeach()
    string(REPLACE "@" "()" s "${s}")
    string(REGEX REPLACE " const$" "" s "${s}")
    set(${out} "${s}" PARENT_SCOPE)
endfunction()

# Where the object `short` (as short_name gives it) is declared among `files`, for objects
# the debug information does not place (thread-locals, and every object of a build without
# it): "<file>:<line>" of the first static or thread-local declaration of its name (for a
# function's static, within the function's first lines), else of a declaration of it at
# namespace scope; empty when there is none.
function(declaration short files out)
    set(${out} "" PARENT_SCOPE)
    string(REGEX REPLACE ".*::" "" name "${short}")
    set(function "")
    if(short MATCHES "([A-Za-z0-9_~]+)\\(\\)[^:]*::[^:]+$")
        set(function "${CMAKE_MATCH_1}")
    endif()
    foreach(pass static namespace)
        foreach(file IN LISTS files)
            if(NOT EXISTS ${ROOT}/${file})
                continue()
            endif()
            file(STRINGS ${ROOT}/${file} lines)
            set(n 0)
            set(since -1) # lines since the function's name was last seen
            foreach(line IN LISTS lines)
                math(EXPR n "${n} + 1")
                if(function AND line MATCHES "[^A-Za-z0-9_]${function}[ \t]*\\(")
                    set(since 0)
                elseif(since GREATER_EQUAL 0)
                    math(EXPR since "${since} + 1")
                endif()
                if(pass STREQUAL "static")
                    if(function AND (since LESS 0 OR since GREATER 6))
                        continue()
                    endif()
                    set(pattern "(static|thread_local)[^;(]*[^A-Za-z0-9_]${name}[ \t]*[={;(]")
                else()
                    set(pattern "^[A-Za-z_][A-Za-z0-9_:<>, *&]*[ *&]${name}[ \t]*[={;]")
                endif()
                if(line MATCHES "${pattern}")
                    set(${out} "${file}:${n}" PARENT_SCOPE)
                    return()
                endif()
            endforeach()
        endforeach()
    endforeach()
endfunction()

file(GLOB_RECURSE engine_headers RELATIVE ${ROOT} ${ROOT}/engine/*.h)
string(REPLACE "|" ";" libraries "${LIBRARIES}")
set(found)
set(unlisted)
set(problems 0)
foreach(library IN LISTS libraries)
    execute_process(COMMAND ${NM} -A -C -l --defined-only -f sysv ${library}
                    OUTPUT_VARIABLE listing ERROR_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message("${library}: ${NM} cannot read it")
        math(EXPR problems "${problems} + 1")
        continue()
    endif()
    # Lists are split at ';', which demangled names may hold: keep them out of the way. Only
    # the rows of writable sections are kept (most of a listing is code).
    string(REPLACE ";" "<semicolon>" listing "${listing}")
    string(REPLACE "\n" ";" rows "${listing}")
    # archive:object:symbol | value | class | type | size | line | section[\tfile:line]
    list(FILTER rows INCLUDE REGEX "\\|[ \t]*\\.(bss|data|tbss|tdata)[^|]*$")
    list(FILTER rows EXCLUDE REGEX "\\|[ \t]*\\.data\\.rel\\.ro")
    foreach(row IN LISTS rows)
        string(REGEX REPLACE "^[^|]*\\.a:([^:|]+)\\.o:([^|]*[^ |])[ ]*\\|.*" "\\1" object "${row}")
        string(REGEX REPLACE "^[^|]*\\.a:[^:|]+\\.o:([^|]*[^ |])[ ]*\\|.*" "\\1" symbol "${row}")
        if(symbol MATCHES "^(__|_Z|\\.|DW\\.ref|guard variable|typeinfo|vtable|VTT|construction vtable)"
           OR symbol MATCHES "^(std|fmt|nlohmann|__gnu_cxx|testing)::")
            continue()
        endif()
        # Where it is declared: the debug information's file and line, else found in the
        # sources (see declaration()).
        set(file "")
        set(line "")
        string(REPLACE "<semicolon>" ";" symbol "${symbol}")
        short_name("${symbol}" short)
        if(row MATCHES "[\t ]([^\t ]*/)?(engine/[^:\t ]+):([0-9]+)[ \t]*$")
            set(file "${CMAKE_MATCH_2}")
            set(line "${CMAKE_MATCH_3}")
            # A header seen through a module's include root (build/<preset>/include/<module>/).
            string(REGEX REPLACE "^.*/include/[a-z_]+/(engine/)" "\\1" file "${file}")
        elseif(NOT row MATCHES "[\t ]/[^\t ]*:[0-9]+[ \t]*$")
            get_filename_component(folder ${library} DIRECTORY)
            get_filename_component(module ${folder} NAME)
            get_filename_component(parent ${folder} DIRECTORY)
            get_filename_component(parent ${parent} NAME)
            set(candidates)
            if(parent STREQUAL "engine" AND NOT row MATCHES "\\.(t?bss|t?data)\\._Z")
                set(candidates engine/${module}/${object})
                set(memo "where_${module}/${object}|${short}")
            elseif(symbol MATCHES "^engine::")
                # An inline object (in a section of its own) or one of an engine template
                # built into a library of the toy: it comes from an engine header.
                set(candidates ${engine_headers})
                set(memo "where_${short}")
            endif()
            if(candidates)
                if(NOT DEFINED "${memo}")
                    declaration("${short}" "${candidates}" "${memo}")
                endif()
                set(where "${${memo}}")
                if(where MATCHES "^(.*):([0-9]+)$")
                    set(file "${CMAKE_MATCH_1}")
                    set(line "${CMAKE_MATCH_2}")
                elseif(parent STREQUAL "engine")
                    set(file engine/${module}/${object})
                endif()
            endif()
        endif()
        if(NOT file MATCHES "^engine/")
            continue() # the toy's own, or a library's
        endif()
        set(key "${file}|${short}")
        if(key IN_LIST found)
            continue() # an inline or template object, in every object file that uses it
        endif()
        list(APPEND found "${key}")
        if(NOT key IN_LIST allowed)
            string(CONCAT problem "${file}:${line}: ${symbol} is process-wide state that is not on the reviewed "
                   "list: make it a world's service or a member of one, or, if it may outlive every world, add "
                   "\"${key}|<why>\" to ${ALLOWED}")
            list(APPEND unlisted "${problem}")
        endif()
    endforeach()
endforeach()

# In the order of their files and lines, whatever order the libraries list them in.
list(SORT unlisted)
foreach(problem IN LISTS unlisted)
    message("${problem}")
    math(EXPR problems "${problems} + 1")
endforeach()
foreach(key IN LISTS allowed)
    if(NOT key IN_LIST found)
        message("${key}: on the reviewed list (${ALLOWED}) but no longer built: take it off")
        math(EXPR problems "${problems} + 1")
    endif()
endforeach()

if(problems GREATER 0)
    message(FATAL_ERROR "check_process_state: ${problems} problem(s) with the engine's process-wide state")
endif()
list(LENGTH found count)
message(STATUS "check_process_state: the engine's ${count} process-wide objects are the ${count} on the reviewed list")
