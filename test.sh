#!/usr/bin/env bash
# Installs what is missing, builds Korinto and runs every test: the suite, the same suite built
# with AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of every fuzz target.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
jobs="$(nproc)"

# The formatting first: it takes a second, the builds take minutes.
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORINTO_TESTS=ON \
  -DKORINTO_WERROR=ON >/dev/null
cmake --build build
cmake --install build --prefix "$PWD/build/dist" >/dev/null
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORINTO_SANITIZE=ON \
  -DKORINTO_TESTS=ON -DKORINTO_BENCH=OFF -DKORINTO_WERROR=ON >/dev/null
cmake --build build-asan
(
  cd build-asan
  export ASAN_OPTIONS="detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$PWD/../tests/sanitizer_suppressions.txt"
  ctest --output-on-failure -j "$jobs"
)

scripts/fuzz.sh "${KORINTO_FUZZ_SECONDS:-20}"
