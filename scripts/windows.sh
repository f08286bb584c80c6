#!/usr/bin/env bash
# Cross-builds the Windows release on Debian with MinGW-w64 and writes
# build-windows/quendal-windows-x86_64.zip: quendal.exe, quendal-solve.exe,
# quendal-gen.exe, the DLLs of SDL2 and libxmp they need, and the game's data
# folders made by the Linux build's own generators.
#   windows.sh          the release zip
#   windows.sh tests    the release and the unit tests as .exe files (what
#                       the Windows checks of the test command run)
# SDL2 and libxmp are cross-built from Debian's own source packages, fetched
# with apt-get source through an apt set-up of this script's own (under
# build-windows/apt/; the machine's apt set-up is left as it is), and kept in
# build-windows/deps/: a second run does not build them again.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build-windows"
with_tests=OFF
case "${1:-}" in
  "") ;;
  tests) with_tests=ON ;;
  *) echo "usage: windows.sh [tests]" >&2; exit 2 ;;
esac
jobs=${QUENDAL_JOBS:-$(nproc)}
bash "$top/scripts/deps.sh" windows
mkdir -p "$out"
toolchain="$top/cmake/windows-toolchain.cmake"
deps="$out/deps"
prefix="$deps/prefix"

# apt_source PACKAGE: fetches and unpacks Debian's source package PACKAGE into
# the current folder. The deb-src entries name the same archives and suites
# as the machine's own deb entries.
apt_source() {
  local apt="$out/apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  : > "$apt/sources.list"
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n -e 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >> "$apt/sources.list"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$file" > "$apt/sources.list.d/$(basename "$file")"
  done
  local options=(-o Dir::Etc::SourceList="$apt/sources.list"
                 -o Dir::Etc::SourceParts="$apt/sources.list.d"
                 -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
                 -o APT::Sandbox::User=root -q)
  if [ ! -f "$apt/updated" ]; then
    apt-get "${options[@]}" update >/dev/null
    touch "$apt/updated"
  fi
  apt-get "${options[@]}" source "$1" >/dev/null
}

# SDL2: the window, input, GL context, display modes and message box. Only
# the parts the game uses are built; sound goes through DirectSound itself.
if [ ! -f "$deps/sdl2.done" ]; then
  rm -rf "$deps/sdl2" && mkdir -p "$deps/sdl2" && cd "$deps/sdl2"
  echo "windows.sh: fetching and building SDL2 from Debian's sources"
  apt_source libsdl2
  source_dir=$(find . -maxdepth 1 -type d -name 'libsdl2-*' | head -n 1)
  cmake -S "$source_dir" -B build -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
    -DSDL_POWER=OFF -DSDL_RENDER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_VULKAN=OFF \
    -DSDL_DIRECTX=OFF -DSDL_WASAPI=OFF -DSDL_RENDER_D3D=OFF >/dev/null
  cmake --build build -j"$jobs" >/dev/null
  cmake --install build >/dev/null
  touch "$deps/sdl2.done"
fi

# libxmp: the music player. Its own configure script, no CMake.
if [ ! -f "$deps/xmp.done" ]; then
  rm -rf "$deps/xmp" && mkdir -p "$deps/xmp" && cd "$deps/xmp"
  echo "windows.sh: fetching and building libxmp from Debian's sources"
  apt_source libxmp
  source_dir=$(find . -maxdepth 1 -type d -name 'libxmp-*' | head -n 1)
  cd "$source_dir"
  ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" --disable-static \
    CC=x86_64-w64-mingw32-gcc-posix LDFLAGS=-static-libgcc >/dev/null
  make -j"$jobs" >/dev/null
  make install >/dev/null
  touch "$deps/xmp.done"
fi

# The game's data and icon, made by the Linux build's own generators: the
# data are the same bytes on both systems.
host="$out/host"
cmake -S "$top" -B "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DQUENDAL_BENCH=OFF -DQUENDAL_FUZZ=OFF >/dev/null
cmake --build "$host" -j"$jobs" --target quendal_text_data quendal_generated_data gen_icon \
  >/dev/null
"$host/tools/gen_icon" "$host/quendal.ico"

# The programs (and, with "tests", the unit tests) for Windows.
game="$out/game"
cmake -S "$top" -B "$game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DQUENDAL_WINDOWS_DEPS="$prefix" -DQUENDAL_WINDOWS_ICON="$host/quendal.ico" -DQUENDAL_HOST_DATA="$host/data" \
  -DBUILD_TESTING="$with_tests" -DQUENDAL_BENCH=OFF -DQUENDAL_FUZZ=OFF >/dev/null
targets=(quendal quendal-solve quendal-gen)
[ "$with_tests" = ON ] && targets+=(quendal_windows_unit_tests)
cmake --build "$game" -j"$jobs" --target "${targets[@]}"
# The tests find the DLLs beside them, as the game does.
[ "$with_tests" = ON ] && cp "$prefix/bin/SDL2.dll" "$prefix/bin/libxmp.dll" "$game/tests/"

# The release: the programs, the DLLs they load, the data folders.
stage="$out/stage/quendal"
rm -rf "$out/stage"
mkdir -p "$stage"
cp "$game/quendal.exe" "$game/tools/quendal-solve.exe" "$game/tools/quendal-gen.exe" \
  "$prefix/bin/SDL2.dll" "$prefix/bin/libxmp.dll" "$stage/"
for folder in maps menus textures models sounds; do
  cp -r "$host/data/$folder" "$stage/"
done
zip_file="$out/quendal-windows-x86_64.zip"
rm -f "$zip_file"
(cd "$out/stage" && zip -q -r -X "$zip_file" quendal)
echo "windows.sh: wrote $zip_file"
