#!/usr/bin/env python3
"""The whole program at work: the real kelvane with 16 test-pattern cameras in the 16-pane layout on
its own virtual display, (a) live, (b) with every camera's alerts on, (c) every camera recording an
alert clip with Microsoft Video 1. For each: the CPU share of one core and the resident memory,
with the CPU's ratio against ffmpeg decoding the same 16 test sources (the floor of capture alone),
measured just before and just after the mode.

  program_bench.py BUILD_DIR [SECONDS] [MODE ...]

MODE is live, alerts or record (default: all three, in that order).
"""
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "journeys"))
from harness import stage_program_folder  # noqa: E402  the program folder as the journeys stage it

CAMERAS = 16
SOURCE = "testsrc2=size=320x240:rate=10,realtime"


def clock_ticks():
    return os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid, thread=None):
    """CPU seconds of the process, or of one of its threads (its id) when given."""
    with open("/proc/%d/task/%s/stat" % (pid, thread) if thread else "/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / clock_ticks()  # utime, stime


def thread_faults(pid, name):
    """Page faults (minor and major) of the process's threads called `name` so far."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                if f.read().strip() != name:
                    continue
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[7]) + int(fields[9])  # minflt, majflt
        except OSError:
            continue  # the thread ended meanwhile
    return total


def resident_mb(pid, field="VmRSS"):
    """Resident memory in MB; field "VmHWM" gives its peak."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def wait_for(check, limit):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if check():
            return True
        time.sleep(0.1)
    return check()


def ffmpeg_floor(seconds, warmup=5):
    """CPU share of ffmpeg decoding the 16 paced test sources, over `seconds` once `warmup` seconds
    of its start-up have passed: the steady floor, as our own figures are steady ones."""
    args = ["ffmpeg", "-nostdin", "-loglevel", "error"]
    for _ in range(CAMERAS):
        args += ["-f", "lavfi", "-i", SOURCE]
    for i in range(CAMERAS):
        args += ["-map", "%d:v" % i]
    args += ["-t", str(warmup + seconds + 10), "-f", "null", "-"]
    proc = subprocess.Popen(args, stdin=subprocess.DEVNULL)
    try:
        time.sleep(warmup)
        cpu0, t0 = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(seconds)
        cpu1, t1 = cpu_seconds(proc.pid), time.monotonic()
        return (cpu1 - cpu0) / (t1 - t0)
    finally:
        proc.terminate()
        proc.wait()


@contextlib.contextmanager
def kelvane(build, mode, display, cameras=CAMERAS, size=None):
    """kelvane with `cameras` test cameras (of `size`, "WxH", when given) set up for a bench_settings
    mode; yields its process once it works in that mode (its clips begun), or None when it did not
    get there in two minutes. Stops it and removes its folder on the way out."""
    folder = os.path.join(tempfile.mkdtemp(prefix="kv-program-bench-"), "prog")
    proc = None
    try:
        bin_dir = os.path.join(build, "bin")
        stage_program_folder(bin_dir, folder)
        subprocess.run([os.path.join(build, "bench", "bench_settings"), os.path.join(folder, "SysData.dat"),
                        str(cameras), mode], check=True, env=dict(os.environ, KELVANE_PROGRAM_DIR=folder))
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ, DISPLAY=display, KELVANE_PROGRAM_DIR=folder, KELVANE_TEST_CAMERAS=str(cameras),
                   KELVANE_AUTO_ANSWER="ok", XDG_RUNTIME_DIR=runtime)
        if size:
            env["KELVANE_TEST_CAMERAS_SIZE"] = size
        env.pop("QT_QPA_PLATFORM", None)
        proc = subprocess.Popen([os.path.join(bin_dir, "kelvane")], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        videos = os.path.join(folder, "video_output")
        started = wait_for(lambda: not mode.startswith("record") or (
            os.path.isdir(videos) and len([f for f in os.listdir(videos) if f.endswith(".avi")]) >= cameras), 120)
        yield proc if started else None
    finally:
        if proc:
            proc.terminate()
            try:
                proc.wait(60)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        shutil.rmtree(os.path.dirname(folder), ignore_errors=True)


def run_kelvane(build, mode, seconds, display):
    with kelvane(build, mode, display) as proc:
        if not proc:
            return None
        time.sleep(5)  # past start-up
        cpu0, t0, faults0 = cpu_seconds(proc.pid), time.monotonic(), thread_faults(proc.pid, "view timer")
        time.sleep(seconds)
        cpu1, t1, faults1 = cpu_seconds(proc.pid), time.monotonic(), thread_faults(proc.pid, "view timer")
        return (cpu1 - cpu0) / (t1 - t0), resident_mb(proc.pid), (faults1 - faults0) / (t1 - t0)


def main():
    build = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
    goals = {"live": "goal <= 1.5 x the floor", "alerts": "", "record": "goal <= 60 % of a core"}
    modes = sys.argv[3:] or list(goals)
    unknown = [m for m in modes if m not in goals]
    if unknown:
        sys.exit("unknown mode %s (live, alerts or record)" % ", ".join(unknown))
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        display = ":" + xvfb.stdout.readline().decode().strip()
        # The floor is measured before and after each mode, and the mode is set against their mean:
        # a machine that gets busier or quieter during the run moves both alike.
        floor = ffmpeg_floor(seconds)
        print("   ffmpeg decoding the 16 test sources: %.1f %% of a core (the floor)" % (100 * floor))
        for mode in modes:
            got = run_kelvane(build, mode, seconds, display)
            after = ffmpeg_floor(seconds)
            print("   ffmpeg decoding the 16 test sources: %.1f %% of a core (the floor)" % (100 * after))
            bracket = (floor + after) / 2
            floor = after
            if not got:
                print("   %s: did not start (no figures)" % mode)
                continue
            share, rss, faults = got
            print("   %s: %.1f %% of a core, %.2f x the floor on either side (%s); resident %.0f MB (goal <= %d MB);"
                  " view tick %.1f page faults a second once steady (goal 0)" %
                  (mode, 100 * share, share / bracket if bracket > 0 else 0, goals[mode] or "no goal", rss,
                   12 * CAMERAS + 80, faults))
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
