# The Windows build (cross-built with cmake/windows-toolchain.cmake): SDL2 and
# libxmp from QUENDAL_WINDOWS_DEPS (where scripts/windows.sh builds them),
# OpenGL, GLU and DirectSound from MinGW-w64's own import libraries. The
# platform layer gets the same targets as on Linux, so that nothing above it
# changes; the sound device's target there is DirectSound's.
if(NOT QUENDAL_WINDOWS_DEPS)
  message(FATAL_ERROR "QUENDAL_WINDOWS_DEPS must name the prefix of the cross-built SDL2 and libxmp")
endif()
set(QUENDAL_SOUND_SOURCES p_sound_device_dsound.cpp)
set(QUENDAL_FILES_SOURCES p_files_windows.cpp)

# quendal_windows_library(NAME LIBRARY INCLUDE...): an imported target for
# one of the cross-built DLLs, linked through its import library.
function(quendal_windows_library name library)
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(PkgConfig::${name} PROPERTIES
    INTERFACE_LINK_LIBRARIES ${QUENDAL_WINDOWS_DEPS}/lib/${library}
    INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()
quendal_windows_library(SDL2 libSDL2.dll.a ${QUENDAL_WINDOWS_DEPS}/include/SDL2)
quendal_windows_library(XMP libxmp.dll.a ${QUENDAL_WINDOWS_DEPS}/include)
add_library(PkgConfig::GLU INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::GLU PROPERTIES INTERFACE_LINK_LIBRARIES glu32)
add_library(PkgConfig::OPENAL INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::OPENAL PROPERTIES INTERFACE_LINK_LIBRARIES "dsound;dxguid;ole32;shell32")
# Built for Windows 10 and later (the UTF-8 code page). MinGW's GL/gl.h
# includes all of windows.h unless these are known (GL/glu.h wants CALLBACK), and windows.h's
# message and key macros would then replace the game's own names of them.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN
  "APIENTRY=__stdcall" "WINGDIAPI=__declspec(dllimport)" "CALLBACK=__stdcall")

# The unit tests: GoogleTest built from Debian's sources with the same
# compiler, found by the tests' own find_package through an empty package
# file. Their executables run under Wine, one by one (tests/windows/), so
# ctest never needs to list their tests at build time.
if(BUILD_TESTING)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  file(WRITE ${CMAKE_BINARY_DIR}/gtest-package/GTestConfig.cmake "# Made by cmake/windows.cmake\n")
  set(GTest_DIR ${CMAKE_BINARY_DIR}/gtest-package CACHE PATH "" FORCE)
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

# The programs, once the top folder has made them: the game is a window
# program (no console) with the icon, a version and the UTF-8 manifest; the
# level designer's tools are console programs with the manifest.
function(quendal_windows_programs)
  if(NOT QUENDAL_HOST_DATA)
    message(FATAL_ERROR "QUENDAL_HOST_DATA must name the run folder of a native build")
  endif()
  # The run folder's binary data, made by the native build's generators.
  add_custom_target(quendal_host_data
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${QUENDAL_HOST_DATA} ${QUENDAL_RUN_DIR}
    COMMENT "Copying the native build's data into the run folder")
  add_dependencies(quendal_host_data quendal_text_data)
  add_dependencies(quendal_generated_data quendal_host_data)
  if(NOT QUENDAL_WINDOWS_ICON)
    message(FATAL_ERROR "QUENDAL_WINDOWS_ICON must name the game's .ico file")
  endif()
  set(QUENDAL_VERSION_COMMA ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0)
  set(QUENDAL_MANIFEST ${CMAKE_SOURCE_DIR}/dist/windows/quendal.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/dist/windows/quendal.rc.in
    ${CMAKE_BINARY_DIR}/windows/quendal.rc @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/dist/windows/tool.rc.in
    ${CMAKE_BINARY_DIR}/windows/tool.rc @ONLY)
  target_sources(quendal PRIVATE ${CMAKE_BINARY_DIR}/windows/quendal.rc)
  set_target_properties(quendal PROPERTIES WIN32_EXECUTABLE ON)
  foreach(tool quendal-solve quendal-gen)
    target_sources(${tool} PRIVATE ${CMAKE_BINARY_DIR}/windows/tool.rc)
  endforeach()
  # Every headless unit test (tests/unit/), for tests/windows/unit_tests.sh,
  # but those whose cases stand on POSIX calls (FIFOs and devices in a data
  # file's place; a save killed, cut short or on a full mounted file system)
  # or on OpenAL Soft itself.
  if(BUILD_TESTING)
    get_property(tests DIRECTORY ${CMAKE_SOURCE_DIR}/tests PROPERTY BUILDSYSTEM_TARGETS)
    set(unit "")
    foreach(test ${tests})
      if(EXISTS ${CMAKE_SOURCE_DIR}/tests/unit/${test}.cpp AND NOT test MATCHES "^test_(special_files|options|openal_device)$")
        list(APPEND unit ${test})
        # The test of UTF-8 paths runs without the manifest's UTF-8 code
        # page, so that a path anywhere read in the system's code page fails it.
        if(NOT test STREQUAL "test_paths")
          target_sources(${test} PRIVATE ${CMAKE_BINARY_DIR}/windows/tool.rc)
        endif()
      endif()
    endforeach()
    # What the code does on Windows is asserted where the tests know they
    # are built for it.
    target_compile_definitions(quendal_test_files PUBLIC QUENDAL_TEST_FOR_WINDOWS=1)
    add_custom_target(quendal_windows_unit_tests DEPENDS ${unit})
    # One line a test: its name and, where it has cases of a heavy label
    # (the exhaustive searches, the checks over every shipped level), a
    # filter that leaves those out. They are the same searches the plain
    # build runs; on Windows the solver is held to the Linux one over every
    # shipped level by the Windows solve check, and the fast solver cases
    # still run here.
    set(lines "")
    foreach(test ${unit})
      get_directory_property(heavy DIRECTORY ${CMAKE_SOURCE_DIR}/tests
                             DEFINITION QUENDAL_HEAVY_${test})
      if(heavy)
        list(GET heavy 1 heavy_filter)
        string(APPEND lines "${test} -${heavy_filter}\n")
      else()
        string(APPEND lines "${test}\n")
      endif()
    endforeach()
    file(WRITE ${CMAKE_BINARY_DIR}/windows/unit_tests.txt "${lines}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quendal_windows_programs)
