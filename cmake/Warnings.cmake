# Warnings are on for our own targets. Which warnings a compiler gives differs between its
# versions and optimisation levels, so they only stop the build where we ask for that: our
# test command and CI turn VESK_WERROR on, a user's or a packager's build does not.
option(VESK_WERROR "Treat warnings in our own code as errors" OFF)

function(vesk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Woverloaded-virtual -Wformat=2)
  if(VESK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # GCC 12, inlining deeply (Release), warns of overlapping or out-of-bounds copies inside
    # libstdc++'s own string concatenation and vector insertion: known false alarms of that
    # version. They stay visible as warnings but do not stop the build.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-error=restrict -Wno-error=array-bounds
        -Wno-error=stringop-overflow)
    endif()
  endif()
endfunction()
