#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs every one; each prints both sides of its
# comparison. Run on an otherwise idle machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORINTO_TESTS=OFF >/dev/null
cmake --build build-bench
for b in $(find build-bench/bench -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort); do
  echo "== $b"
  QT_QPA_PLATFORM=offscreen "$b"
done
