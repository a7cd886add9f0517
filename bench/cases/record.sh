#!/usr/bin/env bash
# 16 test-pattern cameras recording at 320 x 240 for 20 s with MSVC and with MJPG: CPU share of one
# core, frames dropped (frames the recorded time asks for minus frames in the files; goal 0) and
# pictures repeated for late steps (goal 0); on every core, then on two (taskset -c 0,1).
set -euo pipefail
run() { "$@" --benchmark_counters_tabular=true 2>/dev/null | grep -E '^(MSVC|MJPG):' | sed 's/^/   /'; }
echo "   all cores:"
run "$KV_BUILD/bench/record_bench"
if command -v taskset >/dev/null && [[ $(nproc) -ge 2 ]]; then
  echo "   2 cores:"
  run taskset -c 0,1 "$KV_BUILD/bench/record_bench"
fi
