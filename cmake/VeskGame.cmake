# Building programs on the engine, in this tree and in a game of one's own (the installed
# package includes this file).

# Writes <program>.assets beside a program in its build folder, naming the assets folder it
# plays when the command line names none. An installed program has no such file and finds
# share/<program> beside its bin folder instead.
function(vesk_assets_pointer target folder)
  file(GENERATE OUTPUT "$<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_NAME:${target}>.assets" CONTENT "${folder}\n")
endfunction()

# A game of one's own: the program NAME from SOURCES on the player's entry point (the sources
# define VeskRegisterGame()), playing the assets folder ASSETS, installed to bin/ with its
# assets in share/NAME.
function(vesk_add_game name)
  cmake_parse_arguments(ARG "" "ASSETS" "SOURCES" ${ARGN})
  if(NOT ARG_SOURCES OR NOT ARG_ASSETS)
    message(FATAL_ERROR "vesk_add_game(${name}) wants SOURCES and ASSETS")
  endif()
  get_filename_component(assets "${ARG_ASSETS}" ABSOLUTE)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Vesk::player)
  vesk_assets_pointer(${name} "${assets}")
  install(TARGETS ${name} RUNTIME DESTINATION bin)
  install(DIRECTORY "${assets}/" DESTINATION share/${name})
endfunction()
