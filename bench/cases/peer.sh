#!/usr/bin/env bash
# kelvane against the motion daemon on the same 16 cameras, both doing the same work in the same
# window (kelvane's count of comparisons is checked while it runs): CPU ratios of the whole process
# and of everything but picture acquisition, and memory, median of 3 runs (PEER_SECONDS long each,
# 60 by default); what still differs between the two sides with its cost; the view tick's page
# faults in 20 short runs; then both on 16 cameras at 1280x720. See bench/README.md.
set -euo pipefail
here="$(dirname "$0")/.."
python3 "$here/peer_bench.py" "$KV_BUILD" "${PEER_SECONDS:-60}" 3
