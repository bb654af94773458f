# The libraries the engine stands on, found the same way by our own build and by a game that
# uses the installed package (VeskConfig.cmake includes this file).
include(CMakeFindDependencyMacro)
find_package(PkgConfig REQUIRED)
find_dependency(glm)
find_dependency(TinyGLTF)

# Each pkg-config module as the imported target PkgConfig::<NAME>.
macro(vesk_pkg name module)
  if(NOT TARGET PkgConfig::${name})
    pkg_check_modules(${name} REQUIRED IMPORTED_TARGET ${module})
  endif()
endmacro()
vesk_pkg(PUGIXML pugixml)
vesk_pkg(CURL libcurl)
vesk_pkg(SDL2 sdl2)
vesk_pkg(SDL2_IMAGE SDL2_image)
vesk_pkg(SDL2_TTF SDL2_ttf)
vesk_pkg(SDL2_MIXER SDL2_mixer)
vesk_pkg(FONTCONFIG fontconfig)
vesk_pkg(STB stb)
vesk_pkg(BULLET bullet)
# libpng, read a row at a time, and libjpeg, decoding at a fraction of the size, so that a large
# picture is decoded straight at the size it is drawn (engine/image/PngRows.cpp, JpegScaled.cpp);
# a build without them decodes pictures whole through SDL_image.
if(NOT TARGET PkgConfig::PNG)
  pkg_check_modules(PNG IMPORTED_TARGET libpng)
endif()
if(NOT TARGET PkgConfig::JPEG)
  pkg_check_modules(JPEG IMPORTED_TARGET libjpeg)
endif()
