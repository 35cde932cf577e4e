# The libraries of the web build (the `web` preset), as the same targets the
# desktop build finds: SDL2, Bullet, FreeType, Dear ImGui and libsodium built
# for the browser from Debian's sources (web/deps), and Debian's header-only
# libraries seen through links, all in one prefix that scripts/web fills. The browser brings
# its own GL and EGL (emscripten links them).

set(SINKHOLE_WEB_DEPS "" CACHE PATH "Prefix of the libraries built for the browser (scripts/web builds it)")
if(NOT EXISTS "${SINKHOLE_WEB_DEPS}/.built")
  message(FATAL_ERROR "The web build needs its libraries in SINKHOLE_WEB_DEPS (\"${SINKHOLE_WEB_DEPS}\"): "
                      "run scripts/web, which builds them there.")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${SINKHOLE_WEB_DEPS})
set(web_include ${SINKHOLE_WEB_DEPS}/include)
set(web_lib ${SINKHOLE_WEB_DEPS}/lib)

# The libraries in the prefix are built with the same exception model: wasm
# exceptions, which the engine's error paths (nlohmann-json, CLI11) need.
add_compile_options(-fwasm-exceptions)
# Warnings of the desktop compiler this one does not know.
add_compile_options(-Wno-unknown-warning-option)
# The browser's C++ library has its coroutine types in std::experimental (engine/base/coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)
# The level the link optimises the whole program at (binaryen): the page's
# size. The files compile at the preset's level, which costs less.
set(SINKHOLE_WEB_LINK_OPTIMIZATION -Os CACHE STRING "Optimisation level of the web build's link")

function(sinkhole_web_library name)
  cmake_parse_arguments(ARG "" "" "INCLUDE;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  target_include_directories(${name} SYSTEM INTERFACE ${ARG_INCLUDE})
  if(ARG_LIBS)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
  if(ARG_DEFINES)
    target_compile_definitions(${name} INTERFACE ${ARG_DEFINES})
  endif()
endfunction()

sinkhole_web_library(fmt::fmt INCLUDE ${web_include} LIBS ${web_lib}/libfmt.a)
# Debian's spdlog is configured for the external fmt; without SPDLOG_COMPILED_LIB
# it is header-only.
sinkhole_web_library(spdlog::spdlog INCLUDE ${web_include} LIBS fmt::fmt)
sinkhole_web_library(nlohmann_json::nlohmann_json INCLUDE ${web_include})
sinkhole_web_library(CLI11::CLI11 INCLUDE ${web_include})
sinkhole_web_library(glm::glm INCLUDE ${web_include})
set(TWEENY_INCLUDE_DIR ${web_include})
set(STB_INCLUDE_DIR ${web_include}/stb)

sinkhole_web_library(SDL2::SDL2 INCLUDE ${web_include}/SDL2 LIBS ${web_lib}/libSDL2.a)

set(BULLET_INCLUDE_DIRS ${web_include}/bullet)
set(BULLET_LIBRARIES ${web_lib}/libBulletDynamics.a ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)

add_library(OpenGL::GL INTERFACE IMPORTED)
add_library(OpenGL::EGL INTERFACE IMPORTED)

find_package(Freetype REQUIRED)
sinkhole_web_library(imgui INCLUDE ${web_include}/imgui LIBS ${web_lib}/libimgui.a Freetype::Freetype)
set(IMGUI_OPENGL3_SOURCE ${SINKHOLE_WEB_DEPS}/share/imgui/backends/imgui_impl_opengl3.cpp)
set(IMGUI_BACKENDS_DIR ${SINKHOLE_WEB_DEPS}/share/imgui/backends)
sinkhole_web_library(Sodium::Sodium INCLUDE ${web_include} LIBS ${web_lib}/libsodium.a)

# The game's modules compile a batch of files at a time here (the preset's
# unity build: a fraction of the compile time, the browser build's largest
# cost). Two files of one module must then not define the same file-local name.
# Every file that registers types does so through a file-local `g_registered`:
# inside a batch each file's gets a name of its own. Files whose other local
# helpers repeat a name of their module's compile on their own.
set(CMAKE_UNITY_BUILD_UNIQUE_ID SINKHOLE_UNITY_FILE)
set(web_unity_before [[
#define SINKHOLE_UNITY_CAT2(a, b) a##b
#define SINKHOLE_UNITY_CAT(a, b) SINKHOLE_UNITY_CAT2(a, b)
#define g_registered SINKHOLE_UNITY_CAT(g_registered_, SINKHOLE_UNITY_FILE)]])
set(web_unity_after "#undef g_registered")
set(web_unity_alone economy/incremental/ui_incremental.cpp economy/buffs/buff_opener.cpp)
function(sinkhole_web_unity)
  get_property(modules GLOBAL PROPERTY SINKHOLE_MODULES)
  foreach(module ${modules})
    get_target_property(kind ${module} TYPE)
    if(kind STREQUAL "STATIC_LIBRARY")
      set_target_properties(${module} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE "${web_unity_before}"
                            UNITY_BUILD_CODE_AFTER_INCLUDE "${web_unity_after}")
    endif()
  endforeach()
  list(TRANSFORM web_unity_alone PREPEND ${PROJECT_SOURCE_DIR}/src/)
  set_source_files_properties(${web_unity_alone} DIRECTORY ${PROJECT_SOURCE_DIR}/src
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
cmake_language(DEFER CALL sinkhole_web_unity)
