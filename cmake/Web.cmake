# The dependencies of the WebAssembly build (Emscripten), in place of the native build's
# find_package calls: the compiled libraries come from scripts/build-web.sh's cache (one prefix
# per library, passed as SPYGLASS_WEB_<NAME>), the header-only ones are the very headers the
# native build uses, copied out of /usr/include (which cannot go on a cross compiler's path).
# Each gets the target name the native build's packages give it, so the rest of the build does
# not care which it has.

foreach(lib SDL2 FREETYPE SDL2_TTF SDL2_MIXER BULLET SQLITE FMT)
  if(NOT SPYGLASS_WEB_${lib} OR NOT EXISTS "${SPYGLASS_WEB_${lib}}/.complete")
    message(FATAL_ERROR "SPYGLASS_WEB_${lib} must name a library prefix made by scripts/build-web.sh")
  endif()
endforeach()

function(spyglass_web_library target prefix)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(name ${ARGN})
    list(APPEND libs "${prefix}/lib/lib${name}.a")
  endforeach()
  target_include_directories(${target} SYSTEM INTERFACE "${prefix}/include")
  target_link_libraries(${target} INTERFACE ${libs})
endfunction()

spyglass_web_library(SDL2::SDL2 "${SPYGLASS_WEB_SDL2}" SDL2)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE "${SPYGLASS_WEB_SDL2}/include/SDL2")
spyglass_web_library(Freetype::Freetype "${SPYGLASS_WEB_FREETYPE}" freetype)
target_include_directories(Freetype::Freetype SYSTEM INTERFACE "${SPYGLASS_WEB_FREETYPE}/include/freetype2")
spyglass_web_library(SDL2_ttf::SDL2_ttf "${SPYGLASS_WEB_SDL2_TTF}" SDL2_ttf)
target_include_directories(SDL2_ttf::SDL2_ttf SYSTEM INTERFACE "${SPYGLASS_WEB_SDL2_TTF}/include/SDL2")
target_link_libraries(SDL2_ttf::SDL2_ttf INTERFACE Freetype::Freetype SDL2::SDL2)
spyglass_web_library(SDL2_mixer::SDL2_mixer "${SPYGLASS_WEB_SDL2_MIXER}" SDL2_mixer)
target_include_directories(SDL2_mixer::SDL2_mixer SYSTEM INTERFACE "${SPYGLASS_WEB_SDL2_MIXER}/include/SDL2")
target_link_libraries(SDL2_mixer::SDL2_mixer INTERFACE SDL2::SDL2)
spyglass_web_library(PkgConfig::BULLET "${SPYGLASS_WEB_BULLET}" BulletCollision LinearMath)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE "${SPYGLASS_WEB_BULLET}/include/bullet")
spyglass_web_library(SQLite::SQLite3 "${SPYGLASS_WEB_SQLITE}" sqlite3)
spyglass_web_library(fmt::fmt "${SPYGLASS_WEB_FMT}" fmt)
if(SPYGLASS_WEB_BENCHMARK)
  spyglass_web_library(benchmark::benchmark "${SPYGLASS_WEB_BENCHMARK}" benchmark)
  target_compile_definitions(benchmark::benchmark INTERFACE BENCHMARK_STATIC_DEFINE)
endif()
if(SPYGLASS_WEB_SIMDJSON)
  spyglass_web_library(simdjson::simdjson "${SPYGLASS_WEB_SIMDJSON}" simdjson)
endif()

# The header-only libraries, copied once per configure into the build tree.
set(web_headers "${PROJECT_BINARY_DIR}/web-headers")
file(COPY /usr/include/nlohmann /usr/include/glm /usr/include/spdlog /usr/include/date /usr/include/stb
  /usr/include/tiny_gltf.h DESTINATION "${web_headers}")
foreach(target nlohmann_json::nlohmann_json glm::glm date::date)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE "${web_headers}")
endforeach()
# Debian's spdlog is configured for the external fmt; header-only here.
add_library(spdlog::spdlog INTERFACE IMPORTED GLOBAL)
target_include_directories(spdlog::spdlog SYSTEM INTERFACE "${web_headers}")
target_link_libraries(spdlog::spdlog INTERFACE fmt::fmt)
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_FMT_EXTERNAL)
# TinyGLTF is one header; the native package compiles it into a shared library, here one file
# with the same options the loader uses does.
file(WRITE "${PROJECT_BINARY_DIR}/web-tinygltf.cpp"
  "#define TINYGLTF_IMPLEMENTATION\n#define TINYGLTF_NO_STB_IMAGE\n#define TINYGLTF_NO_STB_IMAGE_WRITE\n"
  "#define TINYGLTF_NO_EXTERNAL_IMAGE\n#include <tiny_gltf.h>\n")
add_library(web_tinygltf STATIC "${PROJECT_BINARY_DIR}/web-tinygltf.cpp")
target_include_directories(web_tinygltf SYSTEM PUBLIC "${web_headers}")
add_library(TinyGLTF::TinyGLTF ALIAS web_tinygltf)
# No threads in the page (no shared memory, so no special headers for the server).
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# libc++ 13 in Debian's emscripten has the coroutine types only in <experimental/coroutine>;
# the compatibility header named <coroutine> puts them where the C++20 code looks.
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/engine/backends/web/compat")
# The game's JSON loading reports errors through exceptions; emscripten turns catching off by
# default.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# A routine that awaits another resumes it by a tail call (symmetric transfer): WebAssembly's
# tail calls, in every current browser and in Node 20.
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# wasm-ld takes GNU ld's flags for linking the engine and game archives whole.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
