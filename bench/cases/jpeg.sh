#!/usr/bin/env bash
# JPEG compression of a 640 x 480 frame at quality 100: our encoder against a bare tjCompress2 call
# (goal: ratio under 1.05). Medians of 5 runs from the optimised build.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${KV_BUILD:-$root/build}/bench/jpeg_bench"
[[ -x "$bin" ]] || { echo "   $bin missing: run scripts/build"; exit 1; }
"$bin" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
python3 -c '
import json, sys
runs = {b["run_name"]: b["cpu_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"}
ours, bare = runs["BM_JpegEncodeOurs"], runs["BM_JpegEncodeBareTurbo"]
print(f"   ours          {ours:7.0f} us per frame")
print(f"   tjCompress2   {bare:7.0f} us per frame   ratio ours/bare {ours / bare:.3f} (goal < 1.05)")
'
