#!/usr/bin/env bash
# A 320 x 240 picture into the MPEG-4 encoder's 4:2:0 planes: ours in one pass against libswscale,
# which the encoder used before. Medians of 5 runs from the optimised build.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${KV_BUILD:-$root/build}/bench/yuv420_bench"
[[ -x "$bin" ]] || { echo "   $bin missing: run scripts/build"; exit 1; }
"$bin" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
python3 -c '
import json, sys
runs = [b for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"]
theirs = next(b["real_time"] for b in runs if b["run_name"].startswith("BM_Libswscale"))
for b in runs:
    if b["run_name"].startswith("BM_BgrToYuv420"):
        ours, form = b["real_time"], b.get("label", "")
        print(f"   ours, {form:9s} {ours:7.1f} us a picture, {ours / theirs:.2f} x libswscale")
print(f"   libswscale      {theirs:7.1f} us a picture")
'
