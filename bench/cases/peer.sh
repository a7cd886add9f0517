#!/usr/bin/env bash
# kelvane against the motion daemon on the same 16 cameras, both in the same window: CPU and memory
# ratios, median of 3 runs (PEER_SECONDS long each, 60 by default); then 16 HD test cameras recording.
set -euo pipefail
here="$(dirname "$0")/.."
python3 "$here/peer_bench.py" "$KV_BUILD" "${PEER_SECONDS:-60}" 3
