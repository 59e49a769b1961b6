# The layering rules, checked by a test (cmake -DROOT=<source dir> -P check_layers.cmake):
#  - nothing under engine/ includes anything from src/ (the toy sits on the engine, never
#    the other way round);
#  - engine/core/ includes no platform library (SDL, OpenAL, Box2D), so the object model
#    builds and runs without them.
# Prints every offending line as <file>: <include> and fails when there is one.
if(NOT ROOT)
    message(FATAL_ERROR "check_layers: pass -DROOT=<source dir>")
endif()

set(failures 0)
function(check_folder folder pattern rule)
    file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    foreach(file IN LISTS files)
        file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS lines)
            if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"](${pattern})")
                message("${file}: ${line}  <- ${rule}")
                math(EXPR failures "${failures} + 1")
                set(failures ${failures} PARENT_SCOPE)
            endif()
        endforeach()
    endforeach()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

check_folder(engine "src/" "engine/ never includes src/")
check_folder(engine/core "SDL|AL/|box2d/" "engine/core/ includes no SDL, OpenAL or Box2D")

if(failures GREATER 0)
    message(FATAL_ERROR "check_layers: ${failures} include(s) break the layering")
endif()
message(STATUS "check_layers: engine/ includes nothing from src/; engine/core/ no platform library")
