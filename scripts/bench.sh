#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs every one; each prints both sides of its
# comparison and their ratio. Those that watch what a user sees run on a display of their own
# (Xvfb with the openbox window manager). Measure on an otherwise idle machine; pairs alternate
# and medians are reported, so a busy one slows both sides alike. It ends with a summary: every
# line that has a target, held or missed, and any benchmark that failed. The whole run takes about
# 20 minutes; BENCH_PAIRS=5 shortens a try-out, KORINTO_PROGRAM=/path measures another build.
# Usage: scripts/bench.sh [name filter], e.g. scripts/bench.sh first_frame
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORINTO_TESTS=OFF >/dev/null
cmake --build build-bench

# A display of its own, with a window manager, so that windows are framed, placed and focused as
# on a desktop.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1600x1200x24 -br -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -u "$displayfd" number
export DISPLAY=":$number"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

log=$(mktemp)
trap 'kill "$wm" "$xvfb" 2>/dev/null || true; rm -f "$log"' EXIT
failed=()
for b in $(find build-bench/bench -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort); do
  case "$b" in *"${1:-}"*) ;; *) continue ;; esac
  echo "== $b"
  QT_QPA_PLATFORM=offscreen "$b" | tee -a "$log" || failed+=("$b")
done

echo
echo "== Targets"
grep -E 'target .*(holds|MISSED)' "$log" | sed -E 's/^ +//' || echo "(no line with a target ran)"
held=$(grep -cE 'target .*holds' "$log" || true)
missed=$(grep -cE 'target .*MISSED' "$log" || true)
echo "== $held held, $missed missed"
if ((${#failed[@]})); then
  echo "== failed: ${failed[*]}"
  exit 1
fi
