# Shows that the include folders of the layers (see layers.cmake) hold the
# architecture: for every layer, each of its headers compiles on its own in
# the layer's include folder, and a header of every layer it does not stand
# on cannot be found there; and no unit includes by a path that leaves its
# folder. Run by CTest as
#   cmake -DCOMPILER=<c++> -DSOURCE_DIR=<top> -DBINARY_DIR=<build> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/layers.cmake)
set(work ${BINARY_DIR}/layer-check)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
set(failures 0)

# Compiles a file that holds only '#include "HEADER"' against layer ROOT;
# sets OK to the result and LOG to the compiler's messages.
function(try_include root header ok log)
  string(MAKE_C_IDENTIFIER "${header}" stem)
  get_filename_component(name ${root} NAME)
  set(file ${work}/${name}-${stem}.cpp)
  file(WRITE ${file} "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${root} ${file}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(result EQUAL 0)
    set(${ok} TRUE PARENT_SCOPE)
  else()
    set(${ok} FALSE PARENT_SCOPE)
  endif()
  set(${log} "${out}" PARENT_SCOPE)
endfunction()

# A stand-in for the build's own set-up: the layer tables and headers are
# read from the sources, the include folders are the build's.
set(CMAKE_SOURCE_DIR ${SOURCE_DIR})
foreach(layer ${QUENDAL_LAYERS})
  set(root ${BINARY_DIR}/layers/${layer})
  if(NOT IS_DIRECTORY ${root})
    message(SEND_ERROR "${layer}: no include folder ${root}")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  # Its own headers: each one builds with only what lies at or below it.
  quendal_layer_headers(${layer} headers)
  foreach(header ${headers})
    try_include(${root} ${header} ok log)
    if(NOT ok)
      message(SEND_ERROR "${layer}: ${header} does not build in its own layer:\n${log}")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
  # Every layer it does not stand on: including a header of it must fail
  # because the file is not there.
  quendal_layer_closure(${layer} seen)
  foreach(other ${QUENDAL_LAYERS})
    if(other IN_LIST seen)
      continue()
    endif()
    quendal_layer_headers(${other} above)
    if(NOT above)
      continue()  # a layer of units only (world_draw): nothing to include
    endif()
    list(GET above 0 header)
    try_include(${root} ${header} ok log)
    if(ok)
      message(SEND_ERROR "${layer} can include ${header} of ${other}, which it does not stand on")
      math(EXPR failures "${failures} + 1")
    elseif(NOT log MATCHES "${header}")
      message(SEND_ERROR "${layer}: including ${header} failed, but not for want of it:\n${log}")
      math(EXPR failures "${failures} + 1")
    else()
      message(STATUS "${layer} -> ${header}: refused, as it must be")
    endif()
  endforeach()
endforeach()
# The include folders cannot stop a path that walks out of its own folder
# ("../menus/e_menu.h"); no unit of the game writes one.
file(GLOB_RECURSE units ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
foreach(unit ${units})
  file(STRINGS ${unit} climbs REGEX "^[ \t]*#[ \t]*include[ \t]*\"\\.\\./")
  if(climbs)
    message(SEND_ERROR "${unit} includes by a path out of its folder: ${climbs}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} layer check(s) failed")
endif()
