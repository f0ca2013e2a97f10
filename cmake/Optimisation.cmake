# Link-time optimisation for the programs a player or a designer runs: mansion_link_optimised(target).
#
# Every object is compiled with both its ordinary code and its intermediate form
# (-ffat-lto-objects), so the tests and benchmarks link the ordinary code as before and only the
# game's own programs pay for the optimising link. Across our libraries that link inlines the
# small engine calls the frame makes thousands of times (placements, references, field reads);
# GCC keeps the floating-point semantics of each operation, so a seeded run plays the same game.
option(MANSION_LTO "Link the game's programs with link-time optimisation" OFF)
if(MANSION_LTO)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "MANSION_LTO is set up for GCC (fat LTO objects); this compiler is ${CMAKE_CXX_COMPILER_ID}")
  endif()
  string(APPEND CMAKE_C_FLAGS " -flto=auto -ffat-lto-objects")
  string(APPEND CMAKE_CXX_FLAGS " -flto=auto -ffat-lto-objects")
endif()

function(mansion_link_optimised target)
  if(MANSION_LTO)
    # GCC 12's link-time inlining sees string_view searches bounded by npos and warns that the
    # bound exceeds any object (a false positive the ordinary compile does not raise).
    target_link_options(${target} PRIVATE -flto=auto -Wno-stringop-overread)
  endif()
endfunction()
