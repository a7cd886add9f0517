#!/usr/bin/env bash
# CPU time of writing 300 frames of 320 x 240 to an AVI file with MJPG and with MSVC: our writer
# against `ffmpeg -f rawvideo ... -c:v <same codec> out.avi` on the same raw frames (its start-up
# included). Medians of 3 runs from the optimised build.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${KV_BUILD:-$root/build}/bench/avi_bench"
[[ -x "$bin" ]] || { echo "   $bin missing: run scripts/build"; exit 1; }
"$bin" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
python3 -c '
import json, sys
runs = {}
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("aggregate_name") == "median":
        # Ours counts process CPU time; the ffmpeg runs report the child CPU time as their time.
        runs[b["run_name"].split("/")[0] + "/" + b["run_name"].split("/")[1]] = (
            b["cpu_time"] if b["run_name"].startswith("BM_AviOurs") else b["real_time"])
for codec in ("MJPG", "MSVC"):
    ours, ffmpeg = runs["BM_AviOurs/" + codec], runs["BM_AviFfmpeg/" + codec]
    print(f"   {codec}: ours {ours:6.0f} ms CPU, ffmpeg {ffmpeg:6.0f} ms CPU   ratio ours/ffmpeg {ours / ffmpeg:.2f}")
'
