# The game's layers, lowest first. A unit may include the units of its own
# layer and of the layers below it, never one above. Each layer is one static
# library, quendal_<layer>, linked only to the layer right below it, and
# compiled against an include folder of its own (build/layers/<layer>/) that
# holds links to src/<layer>/ and to the folders of the layers below, and to
# nothing else: an include that climbs names a file that is not there, and
# the build stops. Programs and tests take the include folder of the layer
# they are built on in the same way.
set(QUENDAL_LAYERS platform common graphics world sound menus shell)

# Sets OUT to the include folder of LAYER, making it on first use.
function(quendal_layer_root layer out)
  list(FIND QUENDAL_LAYERS ${layer} top)
  if(top LESS 0)
    message(FATAL_ERROR "no layer named ${layer}")
  endif()
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  foreach(i RANGE ${top})
    list(GET QUENDAL_LAYERS ${i} below)
    if(NOT EXISTS ${root}/${below})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${below} ${root}/${below} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# quendal_layer(LAYER SOURCES...): the library of LAYER from the given
# sources (relative to src/LAYER/), built against the layer's include folder
# and linked to the layer below.
function(quendal_layer layer)
  list(TRANSFORM ARGN PREPEND ${CMAKE_SOURCE_DIR}/src/${layer}/)
  add_library(quendal_${layer} STATIC ${ARGN})
  quendal_layer_root(${layer} root)
  target_include_directories(quendal_${layer} PUBLIC ${root})
  target_compile_options(quendal_${layer} PRIVATE ${QUENDAL_WARNINGS})
  list(FIND QUENDAL_LAYERS ${layer} index)
  if(index GREATER 0)
    math(EXPR index "${index} - 1")
    list(GET QUENDAL_LAYERS ${index} below)
    target_link_libraries(quendal_${layer} PUBLIC quendal_${below})
  endif()
endfunction()
