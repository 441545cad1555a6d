#!/usr/bin/env bash
# Installs what is missing, builds Korinto and runs every test; exits non-zero on a failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
cmake --install build --prefix "$PWD/build/dist" >/dev/null
cd build
ctest --output-on-failure -j "$(nproc)"
