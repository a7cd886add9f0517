#!/usr/bin/env bash
# 16 test-pattern cameras recording at 320 x 240 for 20 s with MSVC and with MJPG: CPU share of one
# core and frames dropped (frames the recorded time asks for minus frames in the files; goal 0).
set -euo pipefail
"$KV_BUILD/bench/record_bench" --benchmark_counters_tabular=true 2>/dev/null | grep -E '^(MSVC|MJPG):' | sed 's/^/   /'
