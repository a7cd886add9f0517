#!/usr/bin/env bash
# Camera pictures (320 x 240 and 1280 x 720, in each camera format) into 24-bit frames: ours in one
# pass against libswscale, which the capture streams used before. Medians of 5 runs from the
# optimised build.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${KV_BUILD:-$root/build}/bench/yuv_to_bgr_bench"
[[ -x "$bin" ]] || { echo "   $bin missing: run scripts/build"; exit 1; }
"$bin" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
python3 -c '
import json, sys
runs = [b for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"]
theirs = {b["label"].rsplit(" ", 1)[0]: b["real_time"] for b in runs if b["run_name"].startswith("BM_Libswscale")}
for picture, them in theirs.items():
    for b in runs:
        if b["run_name"].startswith("BM_YuvToBgr") and b["label"].rsplit(" ", 1)[0] == picture:
            ours, form = b["real_time"], b["label"].rsplit(" ", 1)[1]
            print(f"   {picture:18s} ours, {form:9s} {ours:7.1f} us a picture, {ours / them:.2f} x libswscale")
    print(f"   {picture:18s} libswscale      {them:7.1f} us a picture")
'
