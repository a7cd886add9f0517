#!/usr/bin/env bash
# The real kelvane with 16 test cameras in the 16-pane layout on a virtual display, live, with
# alerts, and recording: CPU share of a core and resident memory, against ffmpeg decoding the same
# sources; on every core, then on two (taskset -c 0,1).
set -euo pipefail
here="$(dirname "$0")/.."
echo "   all cores:"
python3 "$here/program_bench.py" "$KV_BUILD" 20
if command -v taskset >/dev/null && [[ $(nproc) -ge 2 ]]; then
  echo "   2 cores:"
  taskset -c 0,1 python3 "$here/program_bench.py" "$KV_BUILD" 20
fi
