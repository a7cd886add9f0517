#!/usr/bin/env bash
# kelview's resident memory with 16 cameras answering oversized pictures, against the 300 MB goal.
set -euo pipefail
python3 "$(dirname "$0")/../viewer_memory.py" "$KV_BUILD" "${VIEWER_MEMORY_SECONDS:-30}"
