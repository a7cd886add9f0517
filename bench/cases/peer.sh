#!/usr/bin/env bash
# kelvane against the motion daemon on the same 16 cameras, both doing the same work in the same
# window: CPU ratios of the whole process and of everything but picture acquisition, and memory,
# median of 3 runs (PEER_SECONDS long each, 60 by default); then both on 16 cameras at 1280x720.
set -euo pipefail
here="$(dirname "$0")/.."
python3 "$here/peer_bench.py" "$KV_BUILD" "${PEER_SECONDS:-60}" 3
