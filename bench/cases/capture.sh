#!/usr/bin/env bash
# CPU share of capturing 16 test cameras for 10 s, against ffmpeg decoding the same sources.
set -euo pipefail
"$KV_BUILD/bench/capture_bench" --benchmark_counters_tabular=true
