# Helpers that keep the per-folder CMake files to one line a module.

# GCC's -Wshadow=local (a local hiding a local) has no clang spelling; clang's
# -Wshadow is the nearest and also reports a local hiding a namespace-scope name.
function(sinkhole_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter
                         $<IF:$<CXX_COMPILER_ID:Clang>,-Wshadow,-Wshadow=local>)
  if(SINKHOLE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Test code. The engine's libraries are what the optimised tree tests; the test
# code itself (the programs and their helpers) is optimised less (-O1, asserts
# on), which saves a fifth of its compile time.
function(sinkhole_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Checked>:-O1>)
endfunction()

# Precompiled headers. Nearly every file reads nlohmann-json, fmt and glm through
# base.h and reflect.h, and every test reads gmock: parsing them once per tree
# instead of once per file is much of what a fresh build can save. There is one
# set for the libraries and benchmarks, and one with gmock for the tests; each
# is compiled once, in a target of its own, and every other target of its kind
# reuses it. Bullet and spdlog stay out: two files read Bullet and one spdlog
# (the engine's headers keep them private), so a set would cost what it saves.
#
# Only the sanitizer tree (-O0) uses them (SINKHOLE_PCH): with the optimiser on,
# at -O1 as at -O2, GCC 12 reports false -Warray-bounds findings in the standard
# library's string code when that comes from a precompiled header; and a tree
# without them also checks that every file includes what it uses.
function(sinkhole_precompiled_headers)
  if(NOT SINKHOLE_PCH)
    return()
  endif()
  set(common <algorithm> <array> <cstdint> <filesystem> <functional> <map> <memory> <optional> <string>
      <string_view> <unordered_map> <utility> <vector>
      <fmt/format.h> <glm/glm.hpp> <glm/gtc/quaternion.hpp> <nlohmann/json.hpp>)
  add_library(sinkhole_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_precompile_headers(sinkhole_pch PRIVATE ${common})
  target_link_libraries(sinkhole_pch PRIVATE fmt::fmt glm::glm nlohmann_json::nlohmann_json)
  sinkhole_warnings(sinkhole_pch)
  add_library(sinkhole_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_precompile_headers(sinkhole_test_pch PRIVATE ${common} <gmock/gmock.h> <gtest/gtest.h>)
  target_link_libraries(sinkhole_test_pch PRIVATE fmt::fmt glm::glm nlohmann_json::nlohmann_json
                        GTest::gmock GTest::gtest)
  sinkhole_warnings(sinkhole_test_pch)
  sinkhole_test_code(sinkhole_test_pch)
endfunction()

# sinkhole_use_pch(<target> LIBRARY|TEST): the target reuses that set; a no-op
# when SINKHOLE_PCH is off.
function(sinkhole_use_pch target set)
  if(NOT SINKHOLE_PCH)
    return()
  endif()
  if(set STREQUAL "TEST")
    target_precompile_headers(${target} REUSE_FROM sinkhole_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM sinkhole_pch)
  endif()
endfunction()

# sinkhole_module(<name> <folder> [DEPS dep...])
# A static library of every .cpp under src/<folder>; a main.cpp at the top of the
# folder is its executable's, not the library's. DEPS are the modules and
# libraries whose headers the folder includes (tools/check_deps.py holds them
# to the code). Types register themselves with the reflection registry from
# static initialisers, so whatever links a module links all of it (see
# sinkhole_link).
function(sinkhole_module name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/main.cpp)
  set_property(GLOBAL APPEND PROPERTY SINKHOLE_MODULES ${name})
  if(NOT sources)
    # A module still being written: headers only, so dependents configure.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  sinkhole_warnings(${name})
  sinkhole_use_pch(${name} LIBRARY)
endfunction()

# sinkhole_link(<target> <module>... | ALL)
# Links the modules and every module they depend on, whole, so that
# self-registering types are never dropped; ALL links every module (what a
# program that loads any data file needs).
function(sinkhole_link target)
  get_property(modules GLOBAL PROPERTY SINKHOLE_MODULES)
  if(ARGN STREQUAL "ALL")
    set(queue ${modules})
  else()
    set(queue ${ARGN})
  endif()
  set(closure "")
  while(queue)
    list(POP_FRONT queue lib)
    if(lib IN_LIST closure OR NOT lib IN_LIST modules)
      continue()
    endif()
    list(APPEND closure ${lib})
    get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
    if(deps)
      list(APPEND queue ${deps})
    endif()
  endwhile()
  set(archives "")
  foreach(lib ${closure})
    get_target_property(kind ${lib} TYPE)
    if(kind STREQUAL "STATIC_LIBRARY")
      list(APPEND archives "$<TARGET_FILE:${lib}>")
    endif()
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
  target_link_libraries(${target} PRIVATE ${closure})
endfunction()

# sinkhole_test(<name> <folder> [OPTIMISED] LIBS lib...)
# OPTIMISED: built even when SINKHOLE_ALL_TESTS is off (results the optimiser
# can change).
function(sinkhole_test name folder)
  cmake_parse_arguments(ARG "OPTIMISED" "" "LIBS" ${ARGN})
  if(NOT SINKHOLE_ALL_TESTS AND NOT ARG_OPTIMISED)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  sinkhole_link(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE sinkhole_testsupport sinkhole_testmain GTest::gmock GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  sinkhole_warnings(${name})
  sinkhole_use_pch(${name} TEST)
  sinkhole_test_code(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "SINKHOLE_DATA=${PROJECT_SOURCE_DIR}/data")
endfunction()
