# `cpack -G DEB` in the build folder: the program with its assets and desktop files. Its
# dependencies on Debian's shared libraries are computed by dpkg-shlibdeps from the program
# itself; only the font, which is found at run time through fontconfig, is named here.
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VENDOR "Vesk")
set(CPACK_PACKAGE_CONTACT "Vesk developers <developers@vesk.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Casual story games: 芝麻回家 and 海萝与星星灯")
set(CPACK_PACKAGE_DESCRIPTION "A branching story game and a fairy-tale dialogue game for a phone-shaped window, with their reward chest and prompts.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY vesk)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME vesk)
set(CPACK_DEBIAN_RUNTIME_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl is opened only when a web request is made, Graphviz's library only when the story
# tools draw a graph, and SDL_mixer only when the first sound is needed, so the library scan
# cannot see them.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libcurl4, libgvc6, libsdl2-mixer-2.0-0, fonts-wqy-microhei | fonts-noto-cjk")
include(CPack)
