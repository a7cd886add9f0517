#!/usr/bin/env bash
# Motion level of one 640 x 480 frame pair: ours against the same steps in OpenCV (goal: ratio <= 1.0),
# and our time as a multiple of copying both frames. Medians of 5 runs from the optimised build.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${KV_BUILD:-$root/build}/bench/motion_bench"
[[ -x "$bin" ]] || { echo "   $bin missing: run scripts/build"; exit 1; }
"$bin" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
python3 -c '
import json, sys
runs = {b["run_name"]: b["real_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"}
ours, copy = runs["BM_MotionLevelOurs"], runs["BM_CopyBothFrames"]
print(f"   ours                      {ours:7.1f} us per frame pair")
for arg, label in (("0", "default threads"), ("1", "one thread")):
    cv = runs.get("BM_MotionLevelOpenCV/" + arg)
    if cv is None:
        print("   OpenCV was not found at build time: no ratio")
        break
    print(f"   OpenCV, {label:17s} {cv:7.1f} us   ratio ours/OpenCV {ours / cv:.2f} (goal <= 1.0)")
print(f"   memcpy of both frames     {copy:7.1f} us   ours = {ours / copy:.1f} x memcpy")

'
