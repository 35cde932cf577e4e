# Helpers that keep the per-folder CMake files to one line a module.

function(sinkhole_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local -Wno-unused-parameter)
  if(SINKHOLE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# sinkhole_module(<name> <folder> [DEPS lib...])
# A static library of every .cpp in <folder>. Types register themselves with the
# reflection registry from static initialisers, so whatever links a module links
# all of it (see sinkhole_link).
function(sinkhole_module name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  sinkhole_warnings(${name})
endfunction()

# Links modules whole, so that self-registering types are never dropped.
function(sinkhole_link target)
  set(archives "")
  foreach(lib ${ARGN})
    list(APPEND archives "$<TARGET_FILE:${lib}>")
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
  target_link_libraries(${target} PRIVATE ${ARGN})
  add_dependencies(${target} ${ARGN})
endfunction()

# sinkhole_test(<name> <folder> LIBS lib...)
function(sinkhole_test name folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  sinkhole_link(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE sinkhole_testsupport GTest::gmock GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  sinkhole_warnings(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "SINKHOLE_DATA=${PROJECT_SOURCE_DIR}/data")
endfunction()
