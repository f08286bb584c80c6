# Run by cmake --install before the data are copied (QUENDAL_SHARE and
# QUENDAL_SHIPPED_LEVELS are set by the install code before it). The data
# folder may be the player's own folder, in which an earlier start made
# links to other data (the build's run folder, another install): a copy made
# through such a link would land in their target and leave the install
# depending on it. The links go; real folders stay.
set(share "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${QUENDAL_SHARE}")
foreach(part menus textures models sounds maps maps/campaign)
  if(IS_SYMLINK "${share}/${part}")
    message(STATUS "Removing the link: ${share}/${part}")
    file(REMOVE "${share}/${part}")
  endif()
endforeach()
# An older install put the chapters straight into maps/, beside the player's
# levels; they now live in maps/campaign/, and the old copies would be listed
# a second time. Only files with the shipped levels' names go, and a chapter
# folder only once it is empty.
set(chapters "")
foreach(level ${QUENDAL_SHIPPED_LEVELS})
  set(old "${share}/maps/${level}")
  if(EXISTS "${old}" AND NOT IS_DIRECTORY "${old}" AND NOT IS_SYMLINK "${old}")
    message(STATUS "Removing an older install's copy: ${old}")
    file(REMOVE "${old}")
  endif()
  get_filename_component(chapter "${level}" DIRECTORY)
  list(APPEND chapters "${chapter}")
endforeach()
list(REMOVE_DUPLICATES chapters)
foreach(chapter ${chapters})
  set(folder "${share}/maps/${chapter}")
  if(chapter AND IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(GLOB left "${folder}/*" "${folder}/.*")
    if(NOT left)
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
endforeach()
