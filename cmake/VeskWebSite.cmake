# The site: the program for the browser, the asset packages it plays and the page around them,
# in one folder (VESK_SITE_DIR) that any static host can serve as it is.
set(VESK_SITE_DIR "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the web build puts the site")
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The program: vesk.js and vesk.wasm, made straight into the site.
set_target_properties(vesk PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VESK_SITE_DIR}")
# The page's JavaScript libraries, which the C++ of the web backends calls.
file(GLOB VESK_WEB_JS_LIBRARIES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/engine/platform/web/*.js")
foreach(library ${VESK_WEB_JS_LIBRARIES})
  target_link_options(vesk PRIVATE "SHELL:--js-library ${library}")
endforeach()
set_property(TARGET vesk APPEND PROPERTY LINK_DEPENDS "${VESK_WEB_JS_LIBRARIES}")
file(WRITE "${CMAKE_BINARY_DIR}/sdl-js-helpers.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(vesk PRIVATE
  # C++ exceptions as WebAssembly's own: a call that may throw costs nothing until it does,
  # where emscripten's JavaScript exceptions send every such call out through JavaScript and
  # back (and weigh a tenth more). Every browser of the last years has them; start.js says so to
  # one that has not.
  -fwasm-exceptions
  # One thread and no shared memory, so any static host and any iframe can serve it.
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXIT_RUNTIME=0
  # The JavaScript helpers SDL's own JavaScript calls (its Web Audio device), which emscripten's
  # SDL port would pull in; SDL is built from Debian's sources here instead. (In a file, as
  # their names start with a "$" that make would take for its own.)
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/sdl-js-helpers.json"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ccall','cwrap','UTF8ToString','stringToUTF8','lengthBytesUTF8','addRunDependency','removeRunDependency']")

# The fonts: the subset of the desktop's font that the shipped texts and the program's strings
# use, and the first screen's share of it, remade when any of them changes.
file(GLOB_RECURSE VESK_FONT_INPUTS CONFIGURE_DEPENDS
     "${PROJECT_SOURCE_DIR}/assets/*" "${PROJECT_SOURCE_DIR}/samples/*"
     "${PROJECT_SOURCE_DIR}/engine/*.cpp" "${PROJECT_SOURCE_DIR}/engine/*.h"
     "${PROJECT_SOURCE_DIR}/framework/*.cpp" "${PROJECT_SOURCE_DIR}/framework/*.h"
     "${PROJECT_SOURCE_DIR}/game/*.cpp" "${PROJECT_SOURCE_DIR}/game/*.h" "${PROJECT_SOURCE_DIR}/app/*.cpp")
set(VESK_WEB_FONT "${CMAKE_BINARY_DIR}/font/vesk.ttf")
set(VESK_WEB_FIRST_FONT "${CMAKE_BINARY_DIR}/font/vesk-first.ttf")
add_custom_command(OUTPUT "${VESK_WEB_FONT}" "${VESK_WEB_FIRST_FONT}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/font"
  COMMAND /usr/bin/python3 "${PROJECT_SOURCE_DIR}/tools/web/font-subset.py" "${VESK_WEB_FONT}" "${PROJECT_SOURCE_DIR}"
  COMMAND /usr/bin/python3 "${PROJECT_SOURCE_DIR}/tools/web/font-subset.py" "${VESK_WEB_FIRST_FONT}" "${PROJECT_SOURCE_DIR}" --first
  DEPENDS ${VESK_FONT_INPUTS} "${PROJECT_SOURCE_DIR}/tools/web/font-subset.py"
  COMMENT "Making the web fonts" VERBATIM)

# An asset package: FOLDER at /MOUNT, with the whole font at /fonts/vesk.ttf (and FIRST_FONT: the
# first screen's share at /fonts/vesk-first.ttf as well); NAME.data and its loader NAME.data.js,
# which the page runs before the program.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE VESK_EMSCRIPTEN_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE)
set(VESK_PACKAGES)
function(vesk_asset_package name folder mount)
  cmake_parse_arguments(ARG "FIRST_FONT" "" "" ${ARGN})
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${folder}/*")
  set(data "${VESK_SITE_DIR}/${name}.data")
  set(fonts "${VESK_WEB_FONT}@/fonts/vesk.ttf")
  if(ARG_FIRST_FONT)
    list(APPEND fonts "${VESK_WEB_FIRST_FONT}@/fonts/vesk-first.ttf")
  endif()
  # file_packager names what it packs by the paths it is given, so it runs from the folder's
  # parent with plain relative paths.
  add_custom_command(OUTPUT "${data}" "${data}.js"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${VESK_SITE_DIR}"
    COMMAND ${Python3_EXECUTABLE} "${VESK_EMSCRIPTEN_ROOT}/tools/file_packager.py" "${data}"
            "--preload" "${folder}@/${mount}" ${fonts}
            "--js-output=${data}.js"
    DEPENDS ${inputs} "${VESK_WEB_FONT}" "${VESK_WEB_FIRST_FONT}"
    COMMENT "Packing ${mount} into ${name}.data" VERBATIM)
  set(VESK_PACKAGES ${VESK_PACKAGES} "${data}" PARENT_SCOPE)
endfunction()
# The app's first package carries both fonts; split.py moves the whole one into a package of its
# own. The world sample's page has one package, with the whole font.
vesk_asset_package(app "${PROJECT_SOURCE_DIR}/assets" app FIRST_FONT)
vesk_asset_package(world "${PROJECT_SOURCE_DIR}/samples/world" world)

# The page: every file of the page folder, as it is.
set(VESK_PAGE_DIR "${PROJECT_SOURCE_DIR}/engine/platform/web/page")
file(GLOB_RECURSE VESK_PAGE_FILES CONFIGURE_DEPENDS "${VESK_PAGE_DIR}/*")
set(VESK_PAGE_STAMP "${CMAKE_BINARY_DIR}/page.stamp")
add_custom_command(OUTPUT "${VESK_PAGE_STAMP}"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${VESK_PAGE_DIR}" "${VESK_SITE_DIR}"
  COMMAND ${CMAKE_COMMAND} -E touch "${VESK_PAGE_STAMP}"
  DEPENDS ${VESK_PAGE_FILES}
  COMMENT "Copying the page" VERBATIM)

add_custom_target(site ALL DEPENDS vesk ${VESK_PACKAGES} "${VESK_PAGE_STAMP}")

# The program's code is compiled at -Oz, as what it weighs is what a player waits for before the
# first screen. The code the first frame spends most of itself in, drawing that screen's pictures
# and texts, keeps the build type's -O2 (and so does the link): so the first screen shows as soon as with
# -O2 everywhere, for a fraction of the bytes. (For emcc a later -O2 does not undo an -Oz, so -Oz
# is given only to the rest.)
set(VESK_WEB_FAST_CODE engine/image engine/render)
foreach(layer engine framework game app)
  file(GLOB_RECURSE small CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${layer}/*.cpp")
  foreach(folder ${VESK_WEB_FAST_CODE})
    list(FILTER small EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${folder}/")
  endforeach()
  set_source_files_properties(${small} DIRECTORY "${PROJECT_SOURCE_DIR}/${layer}" PROPERTIES COMPILE_OPTIONS -Oz)
endforeach()
