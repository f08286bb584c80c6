# Shows that the shared-state table of docs/architecture.md is whole: every
# variable that the game's libraries hold (their data and bss sections, so
# file-static and function-static ones too, constants left out) is named in
# the table, in backquotes. Run by CTest as
#   cmake -DNM=<nm> -DDOC=<architecture.md> -DLIBRARIES=<a;b;...> -P check_shared_state.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${DOC} doc)
string(FIND "${doc}" "## Shared state" start)
string(FIND "${doc}" "## The life of a frame" end)
if(start LESS 0 OR end LESS start)
  message(FATAL_ERROR "${DOC} has no shared-state section")
endif()
math(EXPR length "${end} - ${start}")
string(SUBSTRING "${doc}" ${start} ${length} table)

set(globals "")
foreach(library ${LIBRARIES})
  execute_process(COMMAND ${NM} --demangle --defined-only --format=sysv ${library}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm ${library} failed: ${error}")
  endif()
  string(REPLACE ";" "," out "${out}")
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line ${lines})
    # Name | Value | Class | Type | Size | Line | Section
    if(NOT line MATCHES "^quendal::([^|]*[^ |]) *\\|[^|]*\\|[^|]*\\|[^|]*OBJECT[^|]*\\|[^|]*\\|[^|]*\\| *(\\.bss|\\.data)([^|]*)$")
      continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_3 MATCHES "^\\.rel\\.ro" OR name MATCHES "guard variable|^_")
      continue()  # a constant table, or the compiler's own bookkeeping
    endif()
    string(REPLACE "(anonymous namespace)::" "" name "${name}")
    string(REGEX REPLACE "\\[abi:[^]]*\\]" "" name "${name}")
    # A function's own static: the table names the function ("Generator()").
    string(REGEX REPLACE "^([A-Za-z0-9_]+)\\(\\)::.*" "\\1()" name "${name}")
    list(APPEND globals "${name}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES globals)
list(LENGTH globals count)
if(count LESS 20)
  message(FATAL_ERROR "only ${count} globals found (${globals}): the reading of nm's output is broken")
endif()

set(missing "")
foreach(name ${globals})
  string(FIND "${table}" "`${name}`" at)
  if(at LESS 0)
    list(APPEND missing "${name}")
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "docs/architecture.md's shared-state table does not list: ${missing}")
endif()
message(STATUS "all ${count} globals are in the table")
