# The game's layers, lowest first, each one static library, quendal_<layer>,
# linked to the layers it stands on. A unit may include the units of its own
# layer and of the layers it stands on (and theirs, all the way down), never
# another. Each layer is compiled against an include folder of its own
# (build/layers/<layer>/) that holds links to the source folders of those
# layers and to nothing else: an include of any other layer names a file that
# is not there, and the build stops. Programs and tests take the include
# folder of the layer they are built on in the same way.
#
# A layer's units lie in one folder of src/, by default the folder of its
# own name. Two layers may share a folder: the platform folder is the system
# layer (files and folders, nothing but the C library) and the platform layer
# (SDL2, OpenGL, OpenAL Soft, libxmp); the world folder is the world layer
# (the rules, the motion, the level list) and the world_draw layer (the
# drawing of the cells, the piece and the particles). A header belongs to the
# lowest layer of its folder that names it in HEADERS, or else to the lowest
# layer of its folder; a layer that stands on only some headers of a folder
# sees only those.
#
#   LAYER        FOLDER    STANDS ON           HEADERS
set(QUENDAL_LAYER_TABLE
  "system      platform  -                   p_files.h"
  "platform    platform  system              -"
  "common      common    system              -"
  "world       world     common              -"
  "graphics    graphics  common,platform     -"
  "world_draw  world     world,graphics      -"
  "sound       sound     common,platform     -"
  "menus       menus     world,graphics,sound -"
  "shell       shell     menus,world_draw    -")

set(QUENDAL_LAYERS "")
foreach(row ${QUENDAL_LAYER_TABLE})
  string(REGEX REPLACE " +" ";" fields "${row}")
  list(GET fields 0 layer)
  list(GET fields 1 folder)
  list(GET fields 2 below)
  list(GET fields 3 headers)
  list(APPEND QUENDAL_LAYERS ${layer})
  set(QUENDAL_LAYER_FOLDER_${layer} ${folder})
  if(below STREQUAL "-")
    set(below "")
  endif()
  string(REPLACE "," ";" below "${below}")
  set(QUENDAL_LAYER_BELOW_${layer} ${below})
  if(headers STREQUAL "-")
    set(headers "")
  endif()
  string(REPLACE "," ";" headers "${headers}")
  set(QUENDAL_LAYER_NAMED_${layer} ${headers})
endforeach()

# Sets OUT to LAYER and every layer under it, each once.
function(quendal_layer_closure layer out)
  set(seen ${layer})
  set(todo ${QUENDAL_LAYER_BELOW_${layer}})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST seen)
      list(APPEND seen ${next})
      list(APPEND todo ${QUENDAL_LAYER_BELOW_${next}})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Sets OUT to the headers of LAYER, as paths below src/ ("world/e_map.h").
function(quendal_layer_headers layer out)
  set(folder ${QUENDAL_LAYER_FOLDER_${layer}})
  if(QUENDAL_LAYER_NAMED_${layer})
    list(TRANSFORM QUENDAL_LAYER_NAMED_${layer} PREPEND ${folder}/ OUTPUT_VARIABLE mine)
    set(${out} ${mine} PARENT_SCOPE)
    return()
  endif()
  # The lowest layer of the folder without a list of its own takes the rest.
  file(GLOB all RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
  foreach(other ${QUENDAL_LAYERS})
    if(other STREQUAL layer)
      break()
    endif()
    if(QUENDAL_LAYER_FOLDER_${other} STREQUAL folder)
      if(NOT QUENDAL_LAYER_NAMED_${other})
        set(all "")  # a lower layer of the folder already took them
        break()
      endif()
      foreach(named ${QUENDAL_LAYER_NAMED_${other}})
        list(REMOVE_ITEM all ${folder}/${named})
      endforeach()
    endif()
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# Sets OUT to the include folder of LAYER, made anew: a link to each whole
# folder of the layers it stands on, or, for a folder of which it sees only
# some headers, a folder of links to those headers.
function(quendal_layer_root layer out)
  if(NOT DEFINED QUENDAL_LAYER_FOLDER_${layer})
    message(FATAL_ERROR "no layer named ${layer}")
  endif()
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  quendal_layer_closure(${layer} seen)
  set(whole "")
  set(parts "")
  foreach(below ${seen})
    set(folder ${QUENDAL_LAYER_FOLDER_${below}})
    if(QUENDAL_LAYER_NAMED_${below})
      list(TRANSFORM QUENDAL_LAYER_NAMED_${below} PREPEND ${folder}/ OUTPUT_VARIABLE named)
      list(APPEND parts ${named})
    else()
      list(APPEND whole ${folder})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES whole)
  # What an earlier set-up left: links (removed as links, never followed) and
  # folders of links to headers.
  file(MAKE_DIRECTORY ${root})
  file(GLOB old LIST_DIRECTORIES true ${root}/*)
  foreach(entry ${old})
    if(IS_SYMLINK ${entry})
      file(REMOVE ${entry})
    else()
      file(GLOB links ${entry}/*)
      foreach(link ${links})
        if(IS_SYMLINK ${link})
          file(REMOVE ${link})
        endif()
      endforeach()
      file(GLOB rest LIST_DIRECTORIES true ${entry}/*)
      if(NOT rest)
        file(REMOVE_RECURSE ${entry})
      endif()
    endif()
  endforeach()
  foreach(folder ${whole})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  foreach(header ${parts})
    get_filename_component(folder ${header} DIRECTORY)
    if(NOT folder IN_LIST whole)
      file(MAKE_DIRECTORY ${root}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${header} ${root}/${header} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# quendal_layer(LAYER SOURCES...): the library of LAYER from the given
# sources (relative to the layer's folder under src/), built against the
# layer's include folder and linked to the layers it stands on.
function(quendal_layer layer)
  quendal_layer_root(${layer} root)
  list(TRANSFORM ARGN PREPEND ${CMAKE_SOURCE_DIR}/src/${QUENDAL_LAYER_FOLDER_${layer}}/)
  add_library(quendal_${layer} STATIC ${ARGN})
  target_include_directories(quendal_${layer} PUBLIC ${root})
  target_compile_options(quendal_${layer} PRIVATE ${QUENDAL_WARNINGS})
  foreach(below ${QUENDAL_LAYER_BELOW_${layer}})
    target_link_libraries(quendal_${layer} PUBLIC quendal_${below})
  endforeach()
endfunction()
