# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers (the
# -posix ones: std::thread and std::mutex need their thread model).
# QUENDAL_WINDOWS_DEPS, when given, is the prefix that SDL2 and libxmp were
# cross-built into; it is searched before the compilers' own folders.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUENDAL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUENDAL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENDAL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENDAL_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QUENDAL_MINGW})
if(QUENDAL_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${QUENDAL_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The programs carry their C and C++ run-time libraries (libstdc++, libgcc,
# winpthread): a Windows player has no MinGW folder to find them in. The
# system's DLLs are still named by their import libraries, which MinGW ships
# as plain archives; SDL2 and libxmp are linked through theirs (.dll.a).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc")
