#!/usr/bin/env bash
# Age of the picture a browser gets from the web server, from the frame's capture to the last byte
# of the answer, at the default export rate with 1, 4 and 16 cameras published: median and 95th
# percentile in ms and in export periods (goal: p95 under 1.5 export periods); on every core, then
# on two (taskset -c 0,1).
set -euo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run() {
  if ! "$@" "$KV_BUILD/bin/sysdata" 2>"$log" | sed 's/^/   /'; then
    sed 's/^/   /' "$log" >&2
    return 1
  fi
}
echo "   all cores:"
run "$KV_BUILD/bench/freshness_bench"
if command -v taskset >/dev/null && [[ $(nproc) -ge 2 ]]; then
  echo "   2 cores:"
  run taskset -c 0,1 "$KV_BUILD/bench/freshness_bench"
fi
