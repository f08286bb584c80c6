# Shows that the level tools and the rule tests run without a display, a GL
# driver or a sound device: none of PROGRAMS loads a library of SDL2,
# OpenGL, GLU, X11, OpenAL or libxmp, directly or through another library
# (ldd lists both). The game itself, GAME, must load SDL2 and OpenGL, which
# shows that the check sees such libraries when they are there. Run by CTest
#   cmake -DGAME=<quendal> -DPROGRAMS=<a;b;...> -P check_program_libraries.cmake
cmake_minimum_required(VERSION 3.25)
set(forbidden "libSDL2" "libGL\\\\." "libGLX" "libOpenGL" "libGLU" "libX11" "libopenal" "libxmp")
find_program(LDD ldd REQUIRED)

# Sets OUT to the libraries PROGRAM loads, one a line.
function(loaded program out)
  execute_process(COMMAND ${LDD} ${program} RESULT_VARIABLE result
    OUTPUT_VARIABLE text ERROR_VARIABLE text)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ldd ${program} failed:\n${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(failures 0)
loaded(${GAME} game)
foreach(needed "libSDL2" "libOpenGL|libGL\\\\.")
  if(NOT game MATCHES "${needed}")
    message(SEND_ERROR "the game does not load ${needed}: the check cannot see it\n${game}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
foreach(program ${PROGRAMS})
  loaded(${program} libraries)
  get_filename_component(name ${program} NAME)
  set(found "")
  foreach(library ${forbidden})
    if(libraries MATCHES "${library}[^ \t\n]*")
      list(APPEND found ${CMAKE_MATCH_0})
    endif()
  endforeach()
  if(found)
    message(SEND_ERROR "${name} loads ${found}")
    math(EXPR failures "${failures} + 1")
  else()
    message(STATUS "${name}: no display, GL or sound library")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} program(s) load what they must not")
endif()
