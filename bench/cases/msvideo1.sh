#!/usr/bin/env bash
# Microsoft Video 1 compression of 320 x 240 frames: our encoder against libavcodec's msvideo1 encoder
# (as recordings used it) on the same frames, the test-pattern camera's and, when KV_BENCH_PICTURE
# names a photo, that natural picture. CPU time a frame and the share of a core 16 cameras at 10
# frames/s would take (goal: a few percent), bytes a frame, and PSNR of libavcodec's decoding against
# the source. Medians of 3 runs from the optimised build.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${KV_BUILD:-$root/build}/bench/msvideo1_bench"
[[ -x "$bin" ]] || { echo "   $bin missing: run scripts/build"; exit 1; }
"$bin" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
python3 -c '
import json, sys
runs = {}
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("aggregate_name") == "median" and not b.get("error_occurred"):
        runs[b["run_name"]] = b
for picture in ("pattern", "natural"):
    ours, theirs = runs.get("BM_MsVideo1Ours/" + picture), runs.get("BM_MsVideo1Libavcodec/" + picture)
    if not ours or not theirs:
        print(f"   {picture}: no figures" + (" (set KV_BENCH_PICTURE to a photo)" if picture == "natural" else ""))
        continue
    for name, b in (("ours      ", ours), ("libavcodec", theirs)):
        us, size, psnr = b["cpu_time"], b["bytes"], b["psnr"]
        print(f"   {picture} {name} {us:7.0f} us a frame, {us * 160 / 1e4:5.1f} % of a core at 160 frames/s, "
              f"{size:6.0f} bytes, PSNR {psnr:5.2f} dB")
    ratio = ours["cpu_time"] / theirs["cpu_time"]
    print(f"   {picture} time ratio ours/libavcodec {ratio:.3f}")
'
