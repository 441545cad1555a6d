#!/usr/bin/env bash
# Builds Korinto's Debian package with CPack and prints its path.
# Usage: scripts/package.sh [BUILD_DIR [OUT_DIR]] (defaults: build-package/ and the source folder)
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
# Absolute, since CPack runs inside it.
build="$(realpath -m "${1:-$src/build-package}")"
out="${2:-$src}"
"$src/scripts/install-deps.sh" package

# Debian's own optimisation flags and every hardening feature it has, bindnow included (the
# default set leaves it out), as a package built by Debian would have them; taken in the source
# folder, so that the debugging paths are relative to it. They are given on the command line
# rather than through the environment, which CMake reads only when it first configures a tree.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(cd "$src" && dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DKORINTO_SYSTEM_INSTALL=ON -DKORINTO_TESTS=OFF -DKORINTO_BENCH=OFF >&2
# Progress and any error go to stderr; stdout is the package path alone.
cmake --build "$build" -j "${KORINTO_PACKAGE_JOBS:-$(nproc)}" >&2
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$build/cpack" >&2)
deb="$(ls "$build"/cpack/korinto_*.deb)"
mv -f "$deb" "$out/"
echo "$out/$(basename "$deb")"
