#!/usr/bin/env bash
# 16 test-pattern cameras recording for 20 s with MSVC, with MJPG, and with MJPG beside a cache
# segment rotated every second: CPU share of one core, the record step's page faults once steady
# (goal 0), frames dropped (frames the recorded time asks for minus frames in the files; goal 0),
# pictures repeated for late steps (goal 0) and the longest rotation (goal < 100 ms). At 320 x 240
# on every core, then on two (taskset -c 0,1); then at 1280 x 720 on every core. Three runs each,
# so the record step's CPU can be compared between runs (goal: within 20 %).
set -euo pipefail
run() {
  "$@" --benchmark_repetitions=3 --benchmark_counters_tabular=true 2>/dev/null |
    grep -E '^(MSVC|MJPG)[^ ]*:' | sed 's/^/   /'
}
echo "   320x240, all cores:"
run "$KV_BUILD/bench/record_bench"
if command -v taskset >/dev/null && [[ $(nproc) -ge 2 ]]; then
  echo "   320x240, 2 cores:"
  run taskset -c 0,1 "$KV_BUILD/bench/record_bench"
fi
echo "   1280x720, all cores:"
KELVANE_TEST_CAMERAS_SIZE=1280x720 run "$KV_BUILD/bench/record_bench" --benchmark_filter='/1/1'
