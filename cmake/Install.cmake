# What `cmake --install` puts where. Component Runtime: the program, its assets and the desktop
# files, which the Debian package holds. Component Development: the engine and the framework
# as a CMake package (find_package(Vesk CONFIG)) for games of one's own.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The program finds its assets as ../share/vesk from its own folder, so both must keep these
# places relative to the prefix.
set(CMAKE_INSTALL_BINDIR bin)
set(CMAKE_INSTALL_DATADIR share)

install(TARGETS vesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vesk COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.vesk.Vesk.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.vesk.Vesk.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.vesk.Vesk.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT Runtime)

# The headers keep their folders below include/vesk, so a game includes them as this tree does
# ("engine/core/GameObject.h"); VeskVersion.h says which release they are.
set(VESK_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/vesk)
configure_file(${PROJECT_SOURCE_DIR}/cmake/VeskVersion.h.in ${PROJECT_BINARY_DIR}/include/VeskVersion.h @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/include/VeskVersion.h DESTINATION ${VESK_INCLUDE_DIR} COMPONENT Development)
foreach(layer IN ITEMS engine framework)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${layer}/ DESTINATION ${VESK_INCLUDE_DIR}/${layer}
          COMPONENT Development FILES_MATCHING PATTERN "*.h")
endforeach()

set_target_properties(vesk_engine PROPERTIES EXPORT_NAME engine)
set_target_properties(vesk_framework PROPERTIES EXPORT_NAME framework)
install(TARGETS vesk_engine vesk_framework vesk_player EXPORT VeskTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
set(VESK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vesk)
install(EXPORT VeskTargets NAMESPACE Vesk:: DESTINATION ${VESK_CMAKE_DIR} COMPONENT Development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VeskConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/VeskConfig.cmake INSTALL_DESTINATION ${VESK_CMAKE_DIR})
# Before 1.0 a minor release may change the API, so only the same minor version matches.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VeskConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VeskConfig.cmake ${PROJECT_BINARY_DIR}/VeskConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/VeskDependencies.cmake ${PROJECT_SOURCE_DIR}/cmake/VeskGame.cmake
        DESTINATION ${VESK_CMAKE_DIR} COMPONENT Development)
