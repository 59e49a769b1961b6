# Shared build helpers: one way to declare an engine module, a test and a benchmark.

set(TB_ASSETS_SOURCE_DIR ${CMAKE_SOURCE_DIR}/assets)
set(TB_ASSETS_BUILD_DIR ${CMAKE_BINARY_DIR}/assets)

if(EMSCRIPTEN)
    # The browser build: threads (the decoding pool, the clip loader, background requests)
    # and C++ exceptions (a failing component is caught and logged) in every object. The
    # program reads its resources from the page's file system, where web/web.cmake packs them.
    add_compile_options(-pthread -fexceptions)
    add_link_options(-pthread -fexceptions)
    set(TB_ASSETS_SOURCE_DIR /assets/source)
    set(TB_ASSETS_BUILD_DIR /assets/build)
    # The libraries web/libraries.sh built for wasm, in the prefix of the same cache folder:
    # $TB_WEB_CACHE, or ~/.cache/tinyband-web. Every package and pkg-config file is looked up
    # there only (never the machine's own, which are not wasm).
    if(NOT "$ENV{TB_WEB_CACHE}" STREQUAL "")
        set(web_prefix $ENV{TB_WEB_CACHE}/prefix)
    else()
        set(web_prefix $ENV{HOME}/.cache/tinyband-web/prefix)
    endif()
    if(NOT EXISTS ${web_prefix}/done)
        message(FATAL_ERROR "no wasm libraries in ${web_prefix} (web/libraries.sh builds them; scripts/web runs it first)")
    endif()
    # The libraries found are kept in CMake's cache: a build folder stays with its prefix.
    if(DEFINED CACHE{TB_WEB_PREFIX} AND NOT TB_WEB_PREFIX STREQUAL web_prefix)
        message(FATAL_ERROR "this build folder uses the wasm libraries in ${TB_WEB_PREFIX}, not ${web_prefix} "
                            "(TB_WEB_CACHE changed): remove ${CMAKE_BINARY_DIR} to build with the new ones")
    endif()
    set(TB_WEB_PREFIX ${web_prefix} CACHE INTERNAL "The wasm libraries this build folder uses")
    list(APPEND CMAKE_FIND_ROOT_PATH ${web_prefix})
    set(ENV{PKG_CONFIG_LIBDIR} ${web_prefix}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "")
endif()

function(tb_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(TB_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# The sanitizers of the asan and fuzz builds. "undefined" leaves out a float converted to an
# integer it does not fit (a value from a file reaching a cast is undefined behaviour too);
# both GCC and clang check it under this name when asked.
set(TB_SANITIZERS address,undefined,float-cast-overflow)
set(TB_SANITIZERS_FATAL undefined,float-cast-overflow)

if(TB_FUZZ)
    # Everything is instrumented for the fuzzer's coverage and checked by the sanitizers;
    # only the fuzz programs link the fuzzer's main (tests/fuzz).
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TB_FUZZ needs clang (use the fuzz preset)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,${TB_SANITIZERS} -fno-omit-frame-pointer
                        -fno-sanitize-recover=${TB_SANITIZERS_FATAL})
    add_link_options(-fsanitize=${TB_SANITIZERS})
elseif(TB_SANITIZE)
    add_compile_options(-fsanitize=${TB_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=${TB_SANITIZERS_FATAL})
    add_link_options(-fsanitize=${TB_SANITIZERS})
endif()

# tb_uses_assets(target): the program finds resources in the build's generated assets, then
# the source assets (TB_ASSETS_BUILD_DIR, TB_ASSETS_SOURCE_DIR), and the assets are built first.
function(tb_uses_assets target)
    target_compile_definitions(${target} PRIVATE
        TB_ASSETS_SOURCE_DIR="${TB_ASSETS_SOURCE_DIR}"
        TB_ASSETS_BUILD_DIR="${TB_ASSETS_BUILD_DIR}")
    if(TARGET assets)
        add_dependencies(${target} assets)
    endif()
endfunction()

# tb_header_check(library): every header in the calling folder compiles on its own, with
# nothing but the library's public dependencies, as part of the build. Each header gets a
# generated source under <build>/header_check/ that includes it twice (the second include
# checks the include guard); a header that uses something it does not include, or reaches
# into a module its library does not depend on, breaks the build of <library>_headers.
option(TB_HEADER_CHECK "Compile every engine and src header on its own" ON)
# A folder given after the library is checked in place of the calling one.
function(tb_header_check library)
    if(NOT TB_HEADER_CHECK)
        return()
    endif()
    set(folder ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARGC GREATER 1)
        set(folder ${ARGV1})
    endif()
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${folder}/*.h)
    if(NOT headers)
        return()
    endif()
    set(sources)
    foreach(header IN LISTS headers)
        set(out ${CMAKE_BINARY_DIR}/header_check/${header}.cpp)
        file(CONFIGURE OUTPUT ${out} CONTENT "#include \"${header}\"\n#include \"${header}\"\n" @ONLY)
        list(APPEND sources ${out})
    endforeach()
    add_library(${library}_headers OBJECT ${sources})
    target_link_libraries(${library}_headers PRIVATE ${library})
    tb_warnings(${library}_headers)
endfunction()

# tb_module(NAME name [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...]): a library engine_<name>
# whose headers are included as "engine/<name>/..." (each compiles on its own, see above);
# static, or header-only when it has no sources.
# A module sees only its own headers and those of the modules it links: its include root
# is <build>/include/<name>, which holds nothing but engine/<name> (a link to its folder),
# and the repository's root is on no module's include path. So including a module that is
# not among DEPS or PRIVATE_DEPS (or their DEPS) fails to compile, here and in the header
# check (ModulesTest.AnUnlistedModuleDoesNotCompile shows it).
function(tb_module)
    cmake_parse_arguments(M "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    set(root ${CMAKE_BINARY_DIR}/include/${M_NAME})
    file(MAKE_DIRECTORY ${root}/engine)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/engine/${M_NAME} SYMBOLIC)
    if(M_SOURCES)
        add_library(engine_${M_NAME} STATIC ${M_SOURCES})
        target_include_directories(engine_${M_NAME} PUBLIC ${root})
        target_link_libraries(engine_${M_NAME} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
        tb_warnings(engine_${M_NAME})
    else()
        if(M_PRIVATE_DEPS)
            message(FATAL_ERROR "engine/${M_NAME}: a header-only module has no private dependencies")
        endif()
        add_library(engine_${M_NAME} INTERFACE)
        target_include_directories(engine_${M_NAME} INTERFACE ${root})
        target_link_libraries(engine_${M_NAME} INTERFACE ${M_DEPS})
    endif()
    add_library(engine::${M_NAME} ALIAS engine_${M_NAME})
    tb_header_check(engine_${M_NAME})
endfunction()

# tb_subsystem(NAME folder SOURCES ... [DEPS ...] [PRIVATE_DEPS ...]): a static library
# tb_<folder> of the toy, whose headers are included as "src/<folder>/...". Every folder
# has register.h/.cpp beside its classes with one function, register<Folder>Types()
# (src/register.cpp calls it), so register.cpp is always among the sources.
function(tb_subsystem)
    cmake_parse_arguments(S "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/register.cpp)
        message(FATAL_ERROR "src/${S_NAME}: every subsystem folder registers its types in register.cpp")
    endif()
    add_library(tb_${S_NAME} STATIC ${S_SOURCES} register.cpp)
    target_include_directories(tb_${S_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(tb_${S_NAME} PUBLIC ${S_DEPS} PRIVATE ${S_PRIVATE_DEPS})
    tb_warnings(tb_${S_NAME})
    tb_header_check(tb_${S_NAME})
endfunction()

# tb_add_folders(LIST ... [ONLY ...]): adds each listed sub-folder, in order. A listed folder
# that does not exist is a configure error, so a misspelt or missing module is never skipped
# silently. ONLY (a list, e.g. from TB_ONLY_MODULES) narrows a work-in-progress build; names
# in it that are not in LIST are errors too.
function(tb_add_folders)
    cmake_parse_arguments(F "" "WHAT" "LIST;ONLY" ${ARGN})
    foreach(name IN LISTS F_ONLY)
        if(NOT name IN_LIST F_LIST)
            message(FATAL_ERROR "${F_WHAT}: '${name}' is not one of: ${F_LIST}")
        endif()
    endforeach()
    foreach(dir IN LISTS F_LIST)
        if(F_ONLY AND NOT dir IN_LIST F_ONLY)
            continue()
        endif()
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            message(FATAL_ERROR "${F_WHAT}: ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt does not exist")
        endif()
        add_subdirectory(${dir})
    endforeach()
endfunction()

# tb_test(NAME name LABEL label SOURCES ... LIBS ...): a GoogleTest executable
# registered with CTest under the given label.
function(tb_test)
    cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/test_environment.cpp)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    # Tests reach their support code as "tests/..."; the engine's headers come from the
    # modules they link.
    target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
    tb_uses_assets(${T_NAME})
    target_compile_definitions(${T_NAME} PRIVATE
        TB_BINARY_DIR="${CMAKE_BINARY_DIR}"
        TB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    tb_warnings(${T_NAME})
    include(GoogleTest)
    gtest_discover_tests(${T_NAME}
        PROPERTIES LABELS ${T_LABEL}
        DISCOVERY_TIMEOUT 60)
endfunction()

# tb_minigame_packages(<out>): the names of the minigame packages, one for every
# src/minigames/<name>/minigame.json (docs/minigames.md), sorted. The glob is checked again
# by every build (CONFIGURE_DEPENDS), so a new package is found without editing any list.
function(tb_minigame_packages out)
    file(GLOB manifests CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src/minigames
         ${CMAKE_SOURCE_DIR}/src/minigames/*/minigame.json)
    set(names)
    foreach(manifest IN LISTS manifests)
        get_filename_component(name ${manifest} DIRECTORY)
        if(NOT name MATCHES "^[a-z][a-z0-9_]*$")
            message(FATAL_ERROR "src/minigames/${name}: a package's name is lower case letters, digits and _")
        endif()
        if(NOT EXISTS ${CMAKE_SOURCE_DIR}/assets/minigames/${name}/template.json)
            message(FATAL_ERROR "src/minigames/${name}: its template assets/minigames/${name}/template.json does not exist")
        endif()
        list(APPEND names ${name})
    endforeach()
    list(SORT names)
    set(${out} ${names} PARENT_SCOPE)
endfunction()

# tb_minigame_function(<name> <out>): the name of the package's registration function,
# register<Name>Minigame (the first letter upper case).
function(tb_minigame_function name out)
    string(SUBSTRING ${name} 0 1 first)
    string(SUBSTRING ${name} 1 -1 rest)
    string(TOUPPER ${first} first)
    set(${out} register${first}${rest}Minigame PARENT_SCOPE)
endfunction()
