#!/usr/bin/env python3
"""The pre-event seconds a recording gets after the wall clock steps: the real kelvane with one test
camera caching 10 pre-event seconds for its buttons, under libfaketime (the monotonic clock left
alone). Once the cache holds its seconds the wall clock is set back a minute (or forward a day, as
NTP does at boot); five seconds later a recording is started from the single view's button and
stopped three seconds on. After the exit (which waits for the merge) the recording's frames are
counted before and after the cached seconds went in front: the difference at 10 frames a second is
the pre-event it got.

  pre_event_clock_step.py --bin BUILD/bin --out FOLDER [--step SECONDS] [--settings-tool BENCH_SETTINGS]

The settings tool defaults to BUILD/bench/bench_settings; the binaries measured are those of --bin.
"""
import argparse
import glob
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "journeys"))
import controls  # noqa: E402
import evidence  # noqa: E402
from harness import Journey, expect, wait_for  # noqa: E402

FAKETIME = sorted(glob.glob("/usr/lib/*/faketime/libfaketimeMT.so.1"))
FPS = 10


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--step", type=int, default=-60, help="seconds the wall clock is set by")
    parser.add_argument("--settings-tool", help="bench_settings of any build")
    args, rest = parser.parse_known_args()
    sys.argv = [sys.argv[0]] + rest
    with Journey("pre_event_clock_step") as j:
        expect(FAKETIME, "libfaketime is not installed (scripts/setup)")
        tool = args.settings_tool or os.path.join(j.bin_dir, "..", "bench", "bench_settings")
        subprocess.run([tool, os.path.join(j.prog, "SysData.dat"), "1", "cache-buttons"], check=True,
                       env=dict(os.environ, KELVANE_PROGRAM_DIR=j.prog))
        clock = os.path.join(j.out, "clock")

        def set_clock(offset):
            with open(clock + ".new", "w") as f:
                f.write("%+d\n" % offset)
            os.replace(clock + ".new", clock)

        set_clock(0)
        run = j.kelvane(cameras=1, env={
            "LD_PRELOAD": FAKETIME[0], "FAKETIME_TIMESTAMP_FILE": clock, "FAKETIME_NO_CACHE": "1",
            "FAKETIME_DONT_FAKE_MONOTONIC": "1", "TZ": "UTC",
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"})
        main = run.main_window()
        cache = os.path.join(j.prog, "Cache")
        videos = os.path.join(j.prog, "video_output")
        seen = set()

        def segments_seen():
            seen.update(os.path.basename(p) for p in evidence.files(cache, "*C*.avi"))
            return len(seen)

        j.step("the cache fills its ten seconds")
        wait_for("twelve cache segments", lambda: segments_seen() >= 12, 60)
        before = segments_seen()
        j.step("the wall clock set by %+d s" % args.step)
        set_clock(args.step)
        wait_for("five more segments", lambda: segments_seen() >= before + 5, 30)

        j.step("a recording from the button, three seconds long")
        main.click(*controls.st("start record 1010"))
        wait_for("the recording's file", lambda: len(evidence.files(videos, "*.avi")) == 1, 20)
        clip = evidence.files(videos, "*.avi")[0]
        recorded = os.path.join(j.out, "as-recorded.avi")
        os.link(clip, recorded)  # the recording's own file, whatever the merge later renames over its name
        started = segments_seen()
        wait_for("three seconds of recording", lambda: segments_seen() >= started + 3, 30)
        main.click(*controls.st("stop record 1016"))

        j.step("Exit, which waits for the merge")
        main.click(*controls.st("exit 1074"))
        run.wait_message_box("Would you exit", "[question: ok cancel]")
        expect(run.wait_exit(90) == 0, "kelvane ended with status %s" % run.proc.returncode)
        own = int(evidence.probe_video(recorded).get("nb_read_frames", 0))
        merged = int(evidence.probe_video(clip).get("nb_read_frames", 0))
        print("clock set by %+d s: the recording has %d frames of its own and %d in all: %.1f pre-event seconds "
              "of the 10 asked" % (args.step, own, merged, (merged - own) / FPS), flush=True)


if __name__ == "__main__":
    main()
