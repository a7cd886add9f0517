#!/usr/bin/env python3
"""kelvane against motion, the Linux daemon people use for this job, on the same work: 16 cameras of
the same moving 320x240 picture at 10 frames a second (kelvane from its test cameras, motion from
16 MJPEG streams our loopback server sends), both programs running in the same window. For each
figure the ratio kelvane / motion, median (min-max) of the runs:

  live with motion detection, CPU      kelvane alerting   motion detecting, writing nothing
  recording MPEG-4 in AVI, CPU         MPEG-4 clips       MPEG-4 in AVI ("mpeg4")
  recording Microsoft Video 1, CPU     MSVC clips         MPEG-4 in AVI
  resident memory                      of the live runs
  memory added per camera              (16 cameras - 1 camera) / 15, live

then kelvane alone with 16 test cameras at 1280x720 recording Motion JPEG clips beside a pre-alarm
cache (CPU, memory).

  peer_bench.py BUILD_DIR [SECONDS] [RUNS]     (defaults 60 and 3)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from program_bench import CAMERAS, cpu_seconds, kelvane, resident_mb, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
WARMUP = 5  # seconds past both programs' start-up before a window opens


def start_feed(size, cameras):
    feed = subprocess.Popen([sys.executable, os.path.join(HERE, "tools", "mjpeg_feed.py"), size, str(cameras)],
                            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    return feed, int(feed.stdout.readline())


class Motion:
    """motion in a folder of its own, one camera per MJPEG stream of the feed."""

    def __init__(self, port, cameras, mode):
        self.folder = tempfile.mkdtemp(prefix="kv-peer-motion-")
        self.out = os.path.join(self.folder, "out")
        os.makedirs(self.out)
        record = mode != "live"
        lines = [
            "daemon off", "setup_mode off", "log_file %s/motion.log" % self.folder, "log_level 4",
            "target_dir %s" % self.out, "width 320", "height 240", "framerate 10",
            "text_left CAMERA", "text_right %Y-%m-%d\\n%T-%q",
            # Recording: every picture counts as motion, so the movie runs the whole window.
            "emulate_motion %s" % ("on" if record else "off"),
            "threshold 1500", "despeckle_filter EedDl", "minimum_motion_frames 1", "event_gap 60",
            "pre_capture 0", "post_capture 0", "picture_output off",
            "movie_output %s" % ("on" if record else "off"), "movie_max_time 600", "movie_quality 45",
            "movie_codec mpeg4", "movie_filename cam%t-%v-%Y%m%d%H%M%S", "webcontrol_port 0", "stream_port 0",
        ]
        for n in range(1, cameras + 1):
            conf = os.path.join(self.folder, "camera%d.conf" % n)
            with open(conf, "w") as f:
                f.write("camera_id %d\ncamera_name cam%d\nnetcam_url http://127.0.0.1:%d/cam%d\n" % (n, n, port, n))
            lines.append("camera %s" % conf)
        self.conf = os.path.join(self.folder, "motion.conf")
        with open(self.conf, "w") as f:
            f.write("\n".join(lines) + "\n")
        self.cameras, self.record = cameras, record
        self.proc = None

    def __enter__(self):
        self.proc = subprocess.Popen(["motion", "-n", "-c", self.conf], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return self

    def working(self):
        if not self.record:
            return True
        movies = [f for _, _, files in os.walk(self.out) for f in files if f.endswith(".avi")]
        return len(movies) >= self.cameras

    def __exit__(self, *exc):
        if self.proc:
            self.proc.terminate()
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def measure(pids, seconds):
    """CPU share of one core of each process over the same window, and its resident memory at the end."""
    before = [cpu_seconds(p) for p in pids]
    t0 = time.monotonic()
    time.sleep(seconds)
    after = [cpu_seconds(p) for p in pids]
    wall = time.monotonic() - t0
    return [((a - b) / wall, resident_mb(p)) for p, a, b in zip(pids, after, before)]


def side_by_side(build, display, port, ours, theirs, cameras, seconds):
    """Both programs at work in the same window: ((our CPU, MB), (motion's CPU, MB)), or None."""
    with kelvane(build, ours, display, cameras) as kv, Motion(port, cameras, theirs) as motion:
        if not kv or not wait_for(motion.working, 120) or motion.proc.poll() is not None:
            return None
        time.sleep(WARMUP)
        return measure([kv.pid, motion.proc.pid], seconds)


def spread(values):
    return "%.2f (%.2f-%.2f)" % (statistics.median(values), min(values), max(values))


def main():
    build = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    if not shutil.which("motion"):
        sys.exit("motion is not installed (scripts/setup --bench)")
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    feed, port = start_feed("320x240", CAMERAS)
    try:
        display = ":" + xvfb.stdout.readline().decode().strip()
        figures = [("live with motion detection, CPU", "alerts", "live", "goal <= 0.6"),
                   ("recording MPEG-4 in AVI, CPU", "record-mpeg4", "mpeg4", "goal <= 1.0"),
                   ("recording Microsoft Video 1 against motion's MPEG-4, CPU", "record", "mpeg4", "goal <= 0.7")]
        live = []
        print("   %d cameras, 320x240, 10 frames a second; %d runs of %.0f s, both programs in each window"
              % (CAMERAS, runs, seconds))
        for title, ours, theirs, goal in figures:
            got = [r for r in (side_by_side(build, display, port, ours, theirs, CAMERAS, seconds)
                               for _ in range(runs)) if r]
            if not got:
                print("   %s: no run got both programs working" % title)
                continue
            ratios = [kv[0] / mo[0] for kv, mo in got if mo[0] > 0]
            print("   %s: kelvane / motion %s (%s); kelvane %.1f %%, motion %.1f %% of a core (medians)" %
                  (title, spread(ratios), goal, 100 * statistics.median(kv[0] for kv, _ in got),
                   100 * statistics.median(mo[0] for _, mo in got)))
            if ours == "alerts":
                live = got
        if live:
            kv_mb = [kv[1] for kv, _ in live]
            mo_mb = [mo[1] for _, mo in live]
            print("   resident memory: kelvane / motion %s; kelvane %.0f MB, motion %.0f MB (medians)" %
                  (spread([a / b for a, b in zip(kv_mb, mo_mb)]), statistics.median(kv_mb), statistics.median(mo_mb)))
            one = side_by_side(build, display, port, "alerts", "live", 1, min(seconds, 20))
            if one:
                ours_per = (statistics.median(kv_mb) - one[0][1]) / (CAMERAS - 1)
                theirs_per = (statistics.median(mo_mb) - one[1][1]) / (CAMERAS - 1)
                print("   memory added per camera (16 against 1): kelvane %.1f MB, motion %.1f MB (goal: no more)"
                      % (ours_per, theirs_per))
        with kelvane(build, "record-cache", display, CAMERAS, "1280x720") as kv:
            if not kv:
                print("   1280x720, recording with cache: did not start")
            else:
                time.sleep(WARMUP)
                (share, mb), = measure([kv.pid], seconds)
                print("   %d test cameras at 1280x720 recording Motion JPEG with cache: %.1f %% of a core, %.0f MB"
                      " (frames dropped, repeated and the longest rotation: record_bench at 1280x720)"
                      % (CAMERAS, 100 * share, mb))
    finally:
        feed.terminate()
        feed.wait()
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
