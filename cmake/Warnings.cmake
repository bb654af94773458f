# Warnings are on for our own targets. Which warnings a compiler gives differs between its
# versions and optimisation levels, so they only stop the build where we ask for that: our
# test command and CI turn VESK_WERROR on, a user's or a packager's build does not.
option(VESK_WERROR "Treat warnings in our own code as errors" OFF)

function(vesk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Woverloaded-virtual -Wformat=2)
  # GCC 12 warns of overlapping copies inside libstdc++'s own `"text" + std::string` wherever it
  # inlines deeply, dozens of times a build and never about our code: that version goes without.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(VESK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # GCC 12, inlining deeply (Release), warns of out-of-bounds copies inside libstdc++'s own
    # vector insertion: known false alarms of that version, kept visible but not fatal.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-error=array-bounds -Wno-error=stringop-overflow)
    endif()
  endif()
endfunction()
