# The libraries the engine stands on, for the web build: built for wasm by tools/web/deps.sh into
# VESK_WEB_DEPS, under the same target names the desktop's find_package/pkg-config give, so the
# engine's own CMake file reads the same for both.
set(VESK_WEB_DEPS "" CACHE PATH "The folder tools/web/deps.sh built the web libraries into")
if(NOT VESK_WEB_DEPS OR NOT EXISTS "${VESK_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "VESK_WEB_DEPS (\"${VESK_WEB_DEPS}\") holds no web libraries: build the web version with bash tools/web/build.sh")
endif()

function(vesk_web_target name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(includes)
  foreach(dir ${ARG_INCLUDES})
    list(APPEND includes ${VESK_WEB_DEPS}/include/${dir})
  endforeach()
  set(libs)
  foreach(lib ${ARG_LIBS})
    list(APPEND libs ${VESK_WEB_DEPS}/lib/lib${lib}.a)
  endforeach()
  # As system headers, so that warnings in them are theirs; found before emscripten's own
  # SDL 1 headers (its sysroot's include/SDL), which carry SDL_image, SDL_ttf and SDL_mixer
  # headers of SDL 1 under the same names.
  set_target_properties(${name} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${includes}"
                                           INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                                           INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

vesk_web_target(PkgConfig::SDL2 INCLUDES SDL2 LIBS SDL2)
vesk_web_target(PkgConfig::SDL2_IMAGE INCLUDES SDL2 LIBS SDL2_image)
vesk_web_target(PkgConfig::SDL2_TTF INCLUDES SDL2 LIBS SDL2_ttf freetype)
vesk_web_target(PkgConfig::SDL2_MIXER INCLUDES SDL2 LIBS SDL2_mixer)
vesk_web_target(PkgConfig::PUGIXML INCLUDES . LIBS pugixml)
vesk_web_target(PkgConfig::STB INCLUDES . LIBS stb)
vesk_web_target(PkgConfig::BULLET INCLUDES bullet LIBS BulletCollision LinearMath)
vesk_web_target(glm::glm INCLUDES .)
vesk_web_target(TinyGLTF::TinyGLTF INCLUDES . LIBS tinygltf)
# As the library was built (tools/web/deps/CMakeLists.txt): without its image reading and writing.
set_property(TARGET TinyGLTF::TinyGLTF PROPERTY INTERFACE_COMPILE_DEFINITIONS TINYGLTF_NO_STB_IMAGE TINYGLTF_NO_STB_IMAGE_WRITE)
vesk_web_target(Vesk::recast INCLUDES recastnavigation LIBS DetourCrowd Detour Recast)

# The web build's libc++ has the coroutine library only as <experimental/coroutine> (see
# engine/core/Coroutine.h), and clang 14 warns at every coroutine that it will drop it.
add_compile_options(-Wno-deprecated-experimental-coroutine)

