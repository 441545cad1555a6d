#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time from its seed corpus.
# Usage: scripts/fuzz.sh [seconds per target, default 20]. Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKORINTO_FUZZ=ON -DKORINTO_TESTS=OFF -DKORINTO_BENCH=OFF >/dev/null
cmake --build build-fuzz
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for target in build-fuzz/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name="${target##*/fuzz_}"
  mkdir -p "$work/$name" "$work/artifacts-$name"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/$name/"
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
       -artifact_prefix="$work/artifacts-$name/" "$work/$name" >"$work/$name.log" 2>&1; then
    echo "fuzz $name: $(grep -Eo 'Done [0-9]+ runs' "$work/$name.log" | tail -1) in ${seconds}s, no finding"
  else
    echo "fuzz $name: FOUND A PROBLEM"; tail -40 "$work/$name.log"
    mkdir -p fuzz/findings && cp -r "$work/artifacts-$name/." fuzz/findings/ || true
    status=1
  fi
done
exit $status
