# The trace event list in docs/trace.md, checked against the code (a test runs
# cmake -DROOT=<source dir> -P check_trace_events.cmake).
# Every trace record is written by Trace::emit("name", ...) or, for the trace writer's own
# "log" records, TraceWriter::write("name", ...), with the name as a literal (a choice of
# literals, a ? "x" : "y", counts too), so the names can be read from the sources. The list
# is every table row of docs/trace.md that starts with a name in backticks.
# Fails naming every event written but not listed, listed but never written, and every
# emit whose name is not a literal.
cmake_policy(VERSION 3.20)
if(NOT ROOT)
    message(FATAL_ERROR "check_trace_events: pass -DROOT=<source dir>")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(problems 0)
set(written)
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
foreach(file IN LISTS sources)
    file(READ ${ROOT}/${file} text)
    string(REGEX MATCHALL "[^A-Za-z0-9_]Trace::emit\\([ \t\r\n]*[^,)]*[,)]" calls "${text}")
    # The writer's own records (it passes the others on as they come).
    if(file STREQUAL "engine/app/trace_writer.cpp")
        string(REGEX MATCHALL "[^A-Za-z0-9_:]write\\(\"[^\"]*\"," own "${text}")
        list(APPEND calls ${own})
    endif()
    foreach(call IN LISTS calls)
        string(REGEX REPLACE "^.[^(]*\\([ \t\r\n]*" "" argument "${call}")
        # The declaration and the definition name the parameter's type, not an event.
        if(argument MATCHES "^(std::)?string_view")
            continue()
        endif()
        string(REGEX MATCHALL "\"[^\"]*\"" names "${argument}")
        if(NOT names)
            string(REGEX REPLACE "[,)]$" "" argument "${argument}")
            message("${file}: the event name '${argument}' is not a literal: write it as \"name\" so this check can read it")
            math(EXPR problems "${problems} + 1")
        endif()
        foreach(name IN LISTS names)
            string(REPLACE "\"" "" name "${name}")
            list(APPEND written ${name})
            set(where_${name} ${file})
        endforeach()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES written)
list(SORT written)

file(STRINGS ${ROOT}/docs/trace.md rows REGEX "^\\| `[^`]+` \\|")
set(listed)
foreach(row IN LISTS rows)
    string(REGEX REPLACE "^\\| `([^`]+)` \\|.*" "\\1" name "${row}")
    list(APPEND listed ${name})
endforeach()
list(REMOVE_DUPLICATES listed)

foreach(name IN LISTS written)
    if(NOT name IN_LIST listed)
        message("${name}: written by ${where_${name}} but not listed in docs/trace.md")
        math(EXPR problems "${problems} + 1")
    endif()
endforeach()
foreach(name IN LISTS listed)
    if(NOT name IN_LIST written)
        message("${name}: listed in docs/trace.md but nothing writes it")
        math(EXPR problems "${problems} + 1")
    endif()
endforeach()

if(problems GREATER 0)
    message(FATAL_ERROR "check_trace_events: ${problems} problem(s) between the code and docs/trace.md")
endif()
list(LENGTH written count)
message(STATUS "check_trace_events: the ${count} events the code writes are the ${count} listed in docs/trace.md")
