# The WebAssembly build (emcmake cmake; scripts/web drives it). The libraries come from BLASTYARD_WEB_DEPS, built
# from Debian's source packages by scripts/web-deps, under the target names the desktop build finds them by, so
# the areas' CMakeLists need no second spelling of their dependencies.
set(BLASTYARD_WEB_DEPS "" CACHE PATH "The libraries built for the web by scripts/web-deps")
set(BLASTYARD_WEB_OUT "${CMAKE_BINARY_DIR}/web" CACHE PATH "Where the browser build goes (index.html ...)")
set(BLASTYARD_WEB_NODE_OUT "${CMAKE_BINARY_DIR}/web-node" CACHE PATH "Where the node build goes (blastyard.js)")
if(NOT EXISTS "${BLASTYARD_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "BLASTYARD_WEB_DEPS (\"${BLASTYARD_WEB_DEPS}\") holds no web libraries: build with scripts/web")
endif()
if(BLASTYARD_HEADLESS_ONLY OR BLASTYARD_BENCH OR BLASTYARD_SANITIZE)
  message(FATAL_ERROR "the web build has a window and no benchmarks or sanitizers: leave those options off")
endif()
# Debian's python has fonttools (python3-fonttools); another python on the PATH may not.
find_program(BLASTYARD_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(web_include ${BLASTYARD_WEB_DEPS}/include)
set(web_lib ${BLASTYARD_WEB_DEPS}/lib)

# WebAssembly exceptions: with JavaScript ones, calls that may throw pass through JavaScript, which quiets
# signalling NaNs (a float stored bit for bit would come back changed). One thread: no -pthread.
target_compile_options(blastyard_options INTERFACE -fwasm-exceptions
  # clang 14 runs C++20 coroutines on libc++'s experimental ones (engine/base/coroutine.h) and says so.
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
target_link_options(blastyard_options INTERFACE -fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${web_include})
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${web_include})
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION ${web_lib}/libsqlite3.a
  INTERFACE_INCLUDE_DIRECTORIES ${web_include})
# The name pkg_check_modules gives Bullet on the desktop.
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
set_target_properties(PkgConfig::BULLET PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${web_include}/bullet
  INTERFACE_LINK_LIBRARIES "${web_lib}/libBulletDynamics.a;${web_lib}/libBulletCollision.a;${web_lib}/libLinearMath.a")
# emcc puts its own SDL 1 headers on the search path: SDL2's folder goes first, with -I (not -isystem).
# SDL2's audio and timers call into these library functions of emscripten's. Named in a file: CMake escapes
# a $ on the link line twice.
set(web_sdl_funcs ${CMAKE_BINARY_DIR}/web_sdl_library_funcs.json)
file(CONFIGURE OUTPUT ${web_sdl_funcs} CONTENT "[\"$autoResumeAudioContext\", \"$dynCall\"]\n" @ONLY)
add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION ${web_lib}/libSDL2.a
  INTERFACE_COMPILE_OPTIONS "-I${web_include}/SDL2"
  INTERFACE_LINK_OPTIONS "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_sdl_funcs}")
add_library(SDL2_mixer::SDL2_mixer STATIC IMPORTED)
set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES IMPORTED_LOCATION ${web_lib}/libSDL2_mixer.a
  INTERFACE_LINK_LIBRARIES SDL2::SDL2)
set(STB_INCLUDE_DIRS ${web_include}/stb)
foreach(lib gtest gtest_main gmock gmock_main)
  add_library(GTest::${lib} STATIC IMPORTED)
  set_target_properties(GTest::${lib} PROPERTIES IMPORTED_LOCATION ${web_lib}/lib${lib}.a
    INTERFACE_INCLUDE_DIRECTORIES ${web_include})
endforeach()
set_target_properties(GTest::gtest_main GTest::gmock PROPERTIES INTERFACE_LINK_LIBRARIES GTest::gtest)
set_target_properties(GTest::gmock_main PROPERTIES INTERFACE_LINK_LIBRARIES GTest::gmock)

# Node runs the game and the tests on the real file system, with the process's environment
# (BLASTYARD_CONTENT and the like), and ends when main returns.
set(web_node_pre_js ${CMAKE_BINARY_DIR}/web_node_pre.js)
file(CONFIGURE OUTPUT ${web_node_pre_js} CONTENT "\
Module['preRun'] = (Module['preRun'] || []).concat([function () {\n\
  for (var name in process.env) ENV[name] = process.env[name];\n\
}]);\n" @ONLY)
function(blastyard_web_node target)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 --pre-js ${web_node_pre_js})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web_node_pre_js})
endfunction()

# The browser: WebGL 2 (the renderer's GLES 3.0 shaders as they are), the content at /content and the one font
# the game draws, cut to the glyphs the atlas bakes, at /fonts.
set(web_font ${CMAKE_BINARY_DIR}/fonts/DejaVuSans.ttf)
add_custom_command(OUTPUT ${web_font}
  COMMAND ${BLASTYARD_DEBIAN_PYTHON} ${PROJECT_SOURCE_DIR}/tools/subset_font.py
          /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ${web_font}
          --atlas ${PROJECT_SOURCE_DIR}/engine/render/glyph_atlas.h
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/subset_font.py ${PROJECT_SOURCE_DIR}/engine/render/glyph_atlas.h
  COMMENT "Cutting the font to the glyphs the game draws"
  VERBATIM)
add_custom_target(blastyard_web_font DEPENDS ${web_font})
set(web_browser_pre_js ${CMAKE_BINARY_DIR}/web_browser_pre.js)
file(CONFIGURE OUTPUT ${web_browser_pre_js} CONTENT "\
Module['preRun'] = (Module['preRun'] || []).concat([function () {\n\
  if (ENV['BLASTYARD_CONTENT'] === undefined) ENV['BLASTYARD_CONTENT'] = '/content';\n\
}]);\n" @ONLY)
function(blastyard_web_browser target)
  file(GLOB_RECURSE content CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
  # The content package LZ4-compressed (1.9 MB to 0.6 MB): files are decompressed as they are read.
  target_link_options(${target} PRIVATE -sLZ4=1)
  add_dependencies(${target} blastyard_web_font)
  # Our own page (web/index.html) around the canvas; IDBFS keeps the saves in the browser's IndexedDB.
  target_link_options(${target} PRIVATE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sMINIFY_HTML=0 -lidbfs.js
    "SHELL:--shell-file ${PROJECT_SOURCE_DIR}/web/index.html"
    --pre-js ${web_browser_pre_js}
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${web_font}@/fonts/DejaVuSans.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${content} ${web_font} ${web_browser_pre_js}
                                                     ${PROJECT_SOURCE_DIR}/web/index.html)
endfunction()
