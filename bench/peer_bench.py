#!/usr/bin/env python3
"""kelvane against motion, the Linux daemon people use for this job, on the same work: 16 cameras of
the same moving 320x240 picture at 10 frames a second (kelvane from its test cameras, motion from
16 MJPEG streams our loopback server sends), both programs running in the same window. For each
figure the ratio kelvane / motion, median (min-max) of the runs, and beside it the same ratio of
everything but picture acquisition (the process less its acquiring threads: kelvane's "capture: ..."
threads, which make and convert the test pictures; motion's "ncN:..." threads, which read and decode
the MJPEG streams):

  figure                                kelvane does                          motion does
  live with motion detection, CPU       detects motion on every camera,       detects motion on every camera,
                                        fires nothing; shows its 16 panes     writes nothing
  recording MPEG-4 in AVI, CPU          detects motion, records MPEG-4 clips  detects motion, records MPEG-4
                                                                              in AVI ("emulate_motion" on)
  recording Microsoft Video 1, CPU      detects motion, records MSVC clips    the same as above
  resident memory                       of the live runs
  memory added per camera               (16 cameras - 1 camera) / 15, live

then 16 cameras at 1280x720 in the same window: kelvane detecting motion and recording Motion JPEG
clips beside a pre-alarm cache; motion (fed 1280x720 MJPEG streams) detecting motion and recording
MPEG-4 in AVI. Both sides print their CPU and memory.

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

    def __init__(self, port, cameras, mode, size="320x240"):
        self.folder = tempfile.mkdtemp(prefix="kv-peer-motion-")
        self.out = os.path.join(self.folder, "out")
        os.makedirs(self.out)
        record = mode != "live"
        lines = [
            "daemon off", "setup_mode off", "log_file %s/motion.log" % self.folder, "log_level 4",
            "target_dir %s" % self.out, "width %s" % size.split("x")[0], "height %s" % size.split("x")[1],
            "framerate 10",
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

    def why(self):
        if self.proc.poll() is not None:
            return "it ended with %d" % self.proc.returncode
        movies = [f for _, _, files in os.walk(self.out) for f in files if f.endswith(".avi")]
        return "%d of %d movies begun" % (len(movies), self.cameras)

    def __exit__(self, *exc):
        if self.proc:
            self.proc.terminate()
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def is_kelvane_acquisition(comm):
    return comm.startswith("capture: ")


def is_motion_acquisition(comm):
    # "nc<thread number>:<camera name>": the netcam threads that read and decode a stream.
    head = comm.split(":", 1)[0]
    return head.startswith("nc") and head[2:].isdigit()


def thread_seconds(pid, chosen):
    """CPU seconds of each of the process's threads whose name `chosen` accepts, by thread id."""
    seconds = {}
    task = "/proc/%d/task" % pid
    for tid in os.listdir(task):
        try:
            with open("%s/%s/comm" % (task, tid)) as f:
                comm = f.read().strip()
            if chosen(comm):
                seconds[tid] = cpu_seconds(pid, tid)
        except OSError:
            pass  # the thread ended meanwhile
    return seconds


def measure(procs, seconds):
    """Over the same window, for each (pid, acquiring-thread test): its CPU share of one core, its
    resident memory at the end, and the share of its acquiring threads."""
    before = [(cpu_seconds(p), thread_seconds(p, chosen)) for p, chosen in procs]
    t0 = time.monotonic()
    time.sleep(seconds)
    after = [(cpu_seconds(p), thread_seconds(p, chosen)) for p, chosen in procs]
    wall = time.monotonic() - t0
    got = []
    for (pid, _), (cpu0, threads0), (cpu1, threads1) in zip(procs, before, after):
        acquiring = sum(s - threads0.get(tid, 0.0) for tid, s in threads1.items())
        got.append(((cpu1 - cpu0) / wall, resident_mb(pid), acquiring / wall))
    return got


def side_by_side(build, display, port, ours, theirs, cameras, seconds, size=None):
    """Both programs at work in the same window: ((our CPU, MB, acquiring CPU), (motion's ...)), or None."""
    with kelvane(build, ours, display, cameras, size) as kv, \
            Motion(port, cameras, theirs, size or "320x240") as motion:
        if not kv:
            print("   (kelvane did not get working in %s mode)" % ours)
            return None
        if not wait_for(motion.working, 120) or motion.proc.poll() is not None:
            print("   (motion did not get working in %s mode: %s)" % (theirs, motion.why()))
            return None
        time.sleep(WARMUP)
        return measure([(kv.pid, is_kelvane_acquisition), (motion.proc.pid, is_motion_acquisition)], seconds)


def load():
    return "load %.1f" % os.getloadavg()[0]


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
        figures = [("live with motion detection, CPU", "detect", "live", "goal <= 0.6, <= 0.5 but acquisition"),
                   ("recording MPEG-4 in AVI, CPU", "record-mpeg4", "mpeg4", "goal <= 1.0"),
                   ("recording Microsoft Video 1 against motion's MPEG-4, CPU", "record", "mpeg4", "goal <= 0.7")]
        live = []
        print("   %d cameras, 320x240, 10 frames a second; %d runs of %.0f s, both programs in each window"
              % (CAMERAS, runs, seconds))
        for title, ours, theirs, goal in figures:
            got, loads = [], []
            for _ in range(runs):
                r = side_by_side(build, display, port, ours, theirs, CAMERAS, seconds)
                if r:
                    got.append(r)
                    loads.append(os.getloadavg()[0])
            if not got:
                print("   %s: no run got both programs working" % title)
                continue
            ratios = [kv[0] / mo[0] for kv, mo in got if mo[0] > 0]
            rest = [(kv[0] - kv[2]) / (mo[0] - mo[2]) for kv, mo in got if mo[0] - mo[2] > 0]
            print("   %s: kelvane / motion %s, but acquisition %s (%s); kelvane %.1f %% (acquiring %.1f %%),"
                  " motion %.1f %% (acquiring %.1f %%) of a core (medians; load %s)" %
                  (title, spread(ratios), spread(rest) if rest else "-", goal,
                   100 * statistics.median(kv[0] for kv, _ in got), 100 * statistics.median(kv[2] for kv, _ in got),
                   100 * statistics.median(mo[0] for _, mo in got), 100 * statistics.median(mo[2] for _, mo in got),
                   "-".join("%.0f" % x for x in sorted({min(loads), max(loads)}))))
            if ours == "detect":
                live = got
        if live:
            kv_mb = [kv[1] for kv, _ in live]
            mo_mb = [mo[1] for _, mo in live]
            print("   resident memory: kelvane / motion %s; kelvane %.0f MB, motion %.0f MB (medians)" %
                  (spread([a / b for a, b in zip(kv_mb, mo_mb)]), statistics.median(kv_mb), statistics.median(mo_mb)))
            one = side_by_side(build, display, port, "detect", "live", 1, min(seconds, 20))
            if one:
                ours_per = (statistics.median(kv_mb) - one[0][1]) / (CAMERAS - 1)
                theirs_per = (statistics.median(mo_mb) - one[1][1]) / (CAMERAS - 1)
                print("   memory added per camera (16 against 1): kelvane %.1f MB, motion %.1f MB (goal: no more)"
                      % (ours_per, theirs_per))
        hd_feed, hd_port = start_feed("1280x720", CAMERAS)
        try:
            hd = side_by_side(build, display, hd_port, "record-cache", "mpeg4", CAMERAS, seconds, "1280x720")
        finally:
            hd_feed.terminate()
            hd_feed.wait()
        if not hd:
            print("   1280x720, recording: not both programs got working")
        else:
            kv, mo = hd
            print("   %d cameras at 1280x720, %s: kelvane recording Motion JPEG with cache %.1f %% of a core"
                  " (acquiring %.1f %%), %.0f MB (goal < 150 %%, < 700 MB); motion recording MPEG-4 %.1f %%"
                  " (acquiring %.1f %%), %.0f MB; kelvane / motion %.2f, but acquisition %.2f"
                  " (frames dropped, repeated and the longest rotation: record_bench at 1280x720)"
                  % (CAMERAS, load(), 100 * kv[0], 100 * kv[2], kv[1], 100 * mo[0], 100 * mo[2], mo[1],
                     kv[0] / mo[0] if mo[0] > 0 else 0,
                     (kv[0] - kv[2]) / (mo[0] - mo[2]) if mo[0] > mo[2] else 0))
    finally:
        feed.terminate()
        feed.wait()
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
