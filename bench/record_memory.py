#!/usr/bin/env python3
"""kelvane's resident memory over a long watch: the real program with 16 test cameras on its own
virtual display, each recording a 50-s period clip every minute, so every camera's files roll over
once a minute. Samples VmRSS once a minute; finished clips older than two minutes are deleted as
they come, so the disk holds a few minutes of video however long the run.

  record_memory.py BUILD_DIR [MINUTES] [OUT_FILE]      (default 60 minutes, samples to stdout only)

Prints "minute resident_MB files_so_far" lines, then the growth per minute over the first and the
second half of the run: memory that levels grows in the first (warm-up) and not in the second.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_bench import kelvane, resident_mb  # noqa: E402

CAMERAS = 16


def delete_old_clips(folder, age):
    """Deletes the finished clips older than `age` seconds; how many there were."""
    gone = 0
    now = time.time()
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        try:
            if name.endswith(".avi") and now - os.path.getmtime(path) > age:
                os.remove(path)
                gone += 1
        except OSError:
            continue  # written or removed meanwhile
    return gone


def program_folder(pid):
    """The program folder kelvane() staged for the process, from its environment."""
    with open("/proc/%d/environ" % pid, "rb") as f:
        for entry in f.read().split(b"\0"):
            if entry.startswith(b"KELVANE_PROGRAM_DIR="):
                return entry.split(b"=", 1)[1].decode()
    raise RuntimeError("kelvane runs without KELVANE_PROGRAM_DIR")


def main():
    build = sys.argv[1]
    minutes = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    out = open(sys.argv[3], "a", buffering=1) if len(sys.argv) > 3 else None

    def say(line):
        print(line, flush=True)
        if out:
            out.write(line + "\n")

    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        display = ":" + xvfb.stdout.readline().decode().strip()
        with kelvane(build, "record-roll", display, CAMERAS) as proc:
            if not proc:
                say("kelvane did not start recording")
                return 1
            videos = os.path.join(program_folder(proc.pid), "video_output")
            start = time.monotonic()
            samples = []
            files = 0
            for minute in range(minutes + 1):
                while time.monotonic() < start + 60 * minute:
                    time.sleep(1)
                    files += delete_old_clips(videos, 120)
                if proc.poll() is not None:
                    say("kelvane ended with status %s at minute %d" % (proc.returncode, minute))
                    return 1
                rss = resident_mb(proc.pid)
                samples.append(rss)
                say("%3d %7.1f %6d" % (minute, rss, files))
            half = len(samples) // 2
            if half >= 2:
                say("growth: %.3f MB/min over minutes 0-%d, %.3f MB/min over minutes %d-%d; peak %.1f MB" %
                    ((samples[half] - samples[0]) / half, half, (samples[-1] - samples[half]) / (len(samples) - 1 - half),
                     half, len(samples) - 1, resident_mb(proc.pid, "VmHWM")))
    finally:
        xvfb.terminate()
        xvfb.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
