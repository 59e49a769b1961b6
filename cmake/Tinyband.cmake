# Shared build helpers: one way to declare an engine module, a test and a benchmark.

set(TB_ASSETS_SOURCE_DIR ${CMAKE_SOURCE_DIR}/assets)
set(TB_ASSETS_BUILD_DIR ${CMAKE_BINARY_DIR}/assets)

function(tb_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(TB_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

if(TB_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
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

# tb_module(NAME name SOURCES ... [DEPS ...]): a static library engine_<name>
# whose headers are included as "engine/<name>/...".
function(tb_module)
    cmake_parse_arguments(M "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(engine_${M_NAME} STATIC ${M_SOURCES})
    target_include_directories(engine_${M_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(engine_${M_NAME} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    tb_warnings(engine_${M_NAME})
    add_library(engine::${M_NAME} ALIAS engine_${M_NAME})
endfunction()

# tb_test(NAME name LABEL label SOURCES ... LIBS ...): a GoogleTest executable
# registered with CTest under the given label.
function(tb_test)
    cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/test_environment.cpp)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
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
