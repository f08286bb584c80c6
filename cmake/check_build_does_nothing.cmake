# Shows that a build with nothing changed does no work: run after the build,
# a second one builds, links, generates and copies nothing. Run by CTest as
#   cmake -DBINARY_DIR=<build> -P check_build_does_nothing.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the second build failed:\n${out}")
endif()
# What the generators print for work: make's "Building", "Linking" and the
# custom commands' comments; ninja's "[n/m]" steps.
string(REGEX MATCHALL "[^\n]*(Building|Linking|Generating|Copying|Re-run|Configuring)[^\n]*|\\[[0-9]+/[0-9]+\\][^\n]*" work "${out}")
if(work)
  list(JOIN work "\n" work)
  message(FATAL_ERROR "a build with nothing changed still did work:\n${work}")
endif()
message(STATUS "the second build did nothing")
