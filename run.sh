#!/usr/bin/env bash
# Installs what is missing, builds Korinto, installs it into dist/ and starts it from there.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORINTO_TESTS=OFF -DKORINTO_BENCH=OFF >/dev/null
cmake --build build-release
cmake --install build-release --prefix "$PWD/dist" >/dev/null
echo "Korinto is installed in $PWD/dist"
exec "$PWD/dist/korinto"
