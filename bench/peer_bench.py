#!/usr/bin/env python3
"""kelvane against motion, the Linux daemon people use for this job, on the same work: 16 cameras of
the same moving 320x240 picture at 10 frames a second (kelvane from its test cameras, motion from
16 MJPEG streams our loopback server sends). The live figure comes from 5 pairs of windows taken in
turn (kelvane, motion, kelvane, ...), one program at a time, and gives min, median and max with the
load beside each; the recording figures run both programs in the same window. For each figure the
ratio kelvane / motion, median (min-max) of the runs, and beside it the same ratio of
everything but picture acquisition (the process less its acquiring threads: kelvane's "capture: ..."
threads, which make and convert the test pictures, less the time they spend measuring motion and
fitting pictures to their panes, which kelvane counts; motion's "ncN:..." threads, which read and decode the MJPEG streams):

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
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from program_bench import CAMERAS, cpu_seconds, kelvane, resident_mb, thread_faults, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
WARMUP = 5  # seconds past both programs' start-up before a window opens
FPS = 10  # pictures a second of every camera on both sides
LIVE_PAIRS = 5  # kelvane's and motion's live windows, taken in turn
# The windows in which kelvane compared fewer pictures than motion gets: their figures are left out,
# and the bench ends with a failure once every other figure is printed.
not_the_same_work = []


def start_feed(size, cameras):
    feed = subprocess.Popen([sys.executable, os.path.join(HERE, "tools", "mjpeg_feed.py"), size, str(cameras)],
                            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    return feed, int(feed.stdout.readline())


class Motion:
    """motion in a folder of its own, one camera per MJPEG stream of the feed."""

    def __init__(self, port, cameras, mode, size="320x240", despeckle=True):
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
            "threshold 1500", "despeckle_filter %s" % ("EedDl" if despeckle else ""), "minimum_motion_frames 1",
            "event_gap 60",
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


def motion_comparisons(pid):
    """Pictures kelvane's motion detection has compared so far, and the seconds of processor time its
    capture threads have spent on their picture work (measuring motion, fitting pictures to panes),
    read from the running process (its counters, through gdb and the program's debug information);
    None when they cannot be read."""
    try:
        out = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-iex", "set auto-solib-add off",
                              "-ex", "print MotionReference::s_compared",
                              "-ex", "print CaptureDevice::s_pictureWorkNanoseconds"],
                             capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None
    found = re.findall(r"_M_i = (\d+)", out)
    if not found:
        return None
    # A build whose capture threads do no picture work has no such counter.
    return int(found[0]), int(found[1]) / 1e9 if len(found) > 1 else 0.0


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
    resident memory at the end, and the shares of its acquiring threads, of its view threads and of
    its main (UI) thread."""
    def sample(p, chosen):
        return (cpu_seconds(p), thread_seconds(p, chosen), thread_seconds(p, is_kelvane_view),
                cpu_seconds(p, str(p)))
    before = [sample(p, chosen) for p, chosen in procs]
    t0 = time.monotonic()
    time.sleep(seconds)
    after = [sample(p, chosen) for p, chosen in procs]
    wall = time.monotonic() - t0
    got = []
    for (pid, _), (cpu0, threads0, view0, main0), (cpu1, threads1, view1, main1) in zip(procs, before, after):
        acquiring = sum(s - threads0.get(tid, 0.0) for tid, s in threads1.items())
        viewing = sum(s - view0.get(tid, 0.0) for tid, s in view1.items())
        got.append(((cpu1 - cpu0) / wall, resident_mb(pid), acquiring / wall, viewing / wall, (main1 - main0) / wall))
    return got


def is_kelvane_view(comm):
    # The thread that grabs, captions and fits the 16 panes' pictures; the UI thread paints them.
    return comm == "view timer"


def measured_with_comparisons(pid, cameras, take):
    """After the warm-up, what take() measures, the pictures kelvane compared a second a camera
    meanwhile, and the share of a core its capture threads spent on their picture work."""
    counted0, t0 = motion_comparisons(pid), time.monotonic()
    time.sleep(WARMUP)
    got = take()
    t1 = time.monotonic()
    counted1 = motion_comparisons(pid)
    if counted0 is None or counted1 is None:
        sys.exit("cannot read kelvane's count of motion comparisons (gdb, and a build with debug information)")
    return got, (counted1[0] - counted0[0]) / (t1 - t0) / cameras, (counted1[1] - counted0[1]) / (t1 - t0)


def less_measuring(ours, measuring):
    """kelvane's (CPU, MB, acquiring CPU, view CPU, UI CPU) with the picture work of its capture
    threads (motion measuring, pane fitting) counted as detection and display, not acquisition."""
    return (ours[0], ours[1], max(0.0, ours[2] - measuring), ours[3], ours[4])


def side_by_side(build, display, port, ours, theirs, cameras, seconds, size=None):
    """Both programs at work in the same window: ((our CPU, MB, acquiring CPU, view CPU), (motion's
    ...)), or None. A window in which kelvane compared fewer pictures than motion gets gives no figure
    and joins not_the_same_work, which fails the bench at its end."""
    with kelvane(build, ours, display, cameras, size) as kv, \
            Motion(port, cameras, theirs, size or "320x240") as motion:
        if not kv:
            print("   (kelvane did not get working in %s mode)" % ours)
            return None
        if not wait_for(motion.working, 120) or motion.proc.poll() is not None:
            print("   (motion did not get working in %s mode: %s)" % (theirs, motion.why()))
            return None
        # motion compares each of its 10 pictures a second; kelvane's motion tick does 10 a second.
        got, rate, measuring = measured_with_comparisons(
            kv.pid, cameras,
            lambda: measure([(kv.pid, is_kelvane_acquisition), (motion.proc.pid, is_motion_acquisition)],
                            seconds))
        if rate < 0.8 * FPS:
            print("   (NOT THE SAME WORK, no figure: kelvane compared %.1f pictures a second a camera in %s mode,"
                  " motion %d; %s)" % (rate, ours, FPS, load()))
            not_the_same_work.append("%s mode, %d cameras: %.1f" % (ours, cameras, rate))
            return None
        return [less_measuring(got[0], measuring), got[1]]


def kelvane_window(build, display, cameras, seconds):
    """kelvane alone, live with detection: (CPU, MB, acquiring CPU, view CPU, UI CPU), or None; a window in
    which it compared fewer pictures than motion gets joins not_the_same_work."""
    with kelvane(build, "detect", display, cameras) as kv:
        if not kv:
            print("   (kelvane did not get working in detect mode)")
            return None
        got, rate, measuring = measured_with_comparisons(
            kv.pid, cameras, lambda: measure([(kv.pid, is_kelvane_acquisition)], seconds)[0])
        if rate < 0.8 * FPS:
            print("   (NOT THE SAME WORK, no figure: kelvane compared %.1f pictures a second a camera, motion %d;"
                  " %s)" % (rate, FPS, load()))
            not_the_same_work.append("detect mode alone, %d cameras: %.1f" % (cameras, rate))
            return None
        return less_measuring(got, measuring)


def motion_window(port, cameras, seconds):
    """motion alone, live with detection: (CPU, MB, acquiring CPU, 0, main thread CPU), or None."""
    with Motion(port, cameras, "live") as motion:
        time.sleep(WARMUP)
        if motion.proc.poll() is not None:
            print("   (motion did not get working live: %s)" % motion.why())
            return None
        return measure([(motion.proc.pid, is_motion_acquisition)], seconds)[0]


def interleaved_live(build, display, port, seconds, pairs):
    """The live figure from `pairs` pairs of windows, kelvane's then motion's, one program at a time,
    so that a quiet or a busy minute falls on both sides alike: each pair's ((kelvane ...), (motion
    ...), load during kelvane's window, load during motion's)."""
    got = []
    for n in range(pairs):
        ours = kelvane_window(build, display, CAMERAS, seconds)
        ours_load = os.getloadavg()[0]
        theirs = motion_window(port, CAMERAS, seconds)
        theirs_load = os.getloadavg()[0]
        if ours and theirs and theirs[0] > 0 and theirs[0] > theirs[2]:
            got.append((ours, theirs, ours_load, theirs_load))
            print("     pair %d: kelvane %.1f %% of a core (load %.1f), motion %.1f %% (load %.1f): %.2f,"
                  " but acquisition %.2f" % (n + 1, 100 * ours[0], ours_load, 100 * theirs[0], theirs_load,
                                             ours[0] / theirs[0], (ours[0] - ours[2]) / (theirs[0] - theirs[2])))
    return got


def min_median_max(values, loads):
    """min, median and max of `values`, each with the load of its run beside it."""
    ranked = sorted(zip(values, loads))
    middle = ranked[len(ranked) // 2] if len(ranked) % 2 else None
    median = statistics.median(values)
    beside = "load %.1f" % middle[1] if middle else "loads %.1f, %.1f" % (ranked[len(ranked) // 2 - 1][1],
                                                                           ranked[len(ranked) // 2][1])
    return "min %.2f (load %.1f), median %.2f (%s), max %.2f (load %.1f)" % (
        ranked[0][0], ranked[0][1], median, beside, ranked[-1][0], ranked[-1][1])


def motion_alone(port, despeckle, seconds):
    """motion's CPU share of a core, live on the 16 streams, with or without its despeckle filter and
    labelling; None when it did not run."""
    with Motion(port, CAMERAS, "live", despeckle=despeckle) as motion:
        time.sleep(WARMUP)
        if motion.proc.poll() is not None:
            return None
        got = measure([(motion.proc.pid, is_motion_acquisition)], seconds)[0]
        return got[0] - got[2]


def encoder_costs(port, frames=2000):
    """Milliseconds of CPU a 320x240 picture costs each side's MPEG-4 encoder (ffmpeg's encoders on the
    same moving test picture, already in 4:2:0), each with one encoder thread as kelvane runs it:
    kelvane's (every picture a key frame at quantiser 3) and motion's (read from one of its files:
    codec, key frame interval and bit rate). Start-up is left out: each setting encodes `frames` and
    2 x `frames` pictures (100 test pictures over and over), and the cost is the difference over
    `frames`."""
    folder = tempfile.mkdtemp(prefix="kv-peer-encoders-")
    try:
        raw = os.path.join(folder, "in.yuv")
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                        "testsrc2=size=320x240:rate=10", "-frames:v", "100", "-pix_fmt", "yuv420p",
                        "-f", "rawvideo", raw], check=True)

        def spent(count, codec):
            best = None
            for _ in range(3):
                before = resource.getrusage(resource.RUSAGE_CHILDREN)
                subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-threads", "1", "-stream_loop", "-1",
                                "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "320x240", "-r", "10", "-i", raw]
                               + list(codec)
                               + ["-threads", "1", "-frames:v", str(count), "-f", "null", "-"], check=True)
                after = resource.getrusage(resource.RUSAGE_CHILDREN)
                took = after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
                best = took if best is None else min(best, took)
            return best

        def cost(*codec):
            """Seconds a picture, start-up left out."""
            return (spent(2 * frames, codec) - spent(frames, codec)) / frames

        # Reading the pictures and handing them on without a copy: what both settings' figures hold
        # besides their encoder.
        floor = cost("-c:v", "wrapped_avframe")
        ours = cost("-c:v", "mpeg4", "-g", "1", "-qscale:v", "3") - floor
        with Motion(port, CAMERAS, "mpeg4") as motion:
            if not wait_for(motion.working, 120):
                return ours * 1000, None, "motion wrote no movie"
            # Some seconds of pictures, then motion ends and closes its files.
            time.sleep(3 * WARMUP)
            motion.proc.terminate()
            motion.proc.wait(60)
            movie = next(os.path.join(d, f) for d, _, files in os.walk(motion.out) for f in files
                         if f.endswith(".avi"))
            probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                    "stream=codec_name:packet=flags,size", "-of", "csv=p=0", movie],
                                   capture_output=True, text=True).stdout.split()
        codec = next((line for line in probe if "," not in line), "mpeg4")
        packets = [line.split(",") for line in probe if "," in line]
        keys = sum(1 for p in packets if "K" in p[-1])
        interval = max(1, round(len(packets) / keys)) if keys else 12
        rate = sum(int(p[0]) for p in packets if p[0].isdigit()) * 8 * 10 / max(1, len(packets))
        theirs = cost("-c:v", codec, "-g", str(interval), "-b:v", str(int(rate))) - floor
        return ours * 1000, theirs * 1000, "%s, a key frame in %d, %.0f kbit/s" % (codec, interval, rate / 1000)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def wait_steady(pid, name, quiet=2, limit=60):
    """Waits until the thread called `name` has faulted no page for `quiet` seconds in a row: its
    start-up (the first pictures, the buffers it keeps) is over; at most `limit` seconds."""
    end, last, still = time.monotonic() + limit, None, 0
    while time.monotonic() < end and still < quiet:
        time.sleep(1)
        now = thread_faults(pid, name)
        still = still + 1 if now == last and now > 0 else 0
        last = now


def view_tick_faults(build, display, runs, seconds):
    """Page faults a second of kelvane's view timer thread once steady, live with detection, in each
    of `runs` short runs of its own."""
    got = []
    for _ in range(runs):
        with kelvane(build, "detect", display) as kv:
            if not kv:
                continue
            time.sleep(WARMUP)
            wait_steady(kv.pid, "view timer")
            f0, t0 = thread_faults(kv.pid, "view timer"), time.monotonic()
            time.sleep(seconds)
            got.append((thread_faults(kv.pid, "view timer") - f0) / (time.monotonic() - t0))
    return got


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
        figures = [("recording MPEG-4 in AVI, CPU", "record-mpeg4", "mpeg4", "goal <= 1.0"),
                   ("recording Microsoft Video 1 against motion's MPEG-4, CPU", "record", "mpeg4", "goal <= 0.7")]
        print("   %d cameras, 320x240, 10 frames a second; live: %d pairs of %.0f s windows, kelvane's then"
              " motion's, one program at a time" % (CAMERAS, LIVE_PAIRS, seconds))
        pairs = interleaved_live(build, display, port, seconds, LIVE_PAIRS)
        live = [(kv, mo) for kv, mo, _, _ in pairs]
        if pairs:
            loads = [max(a, b) for _, _, a, b in pairs]
            print("   live with motion detection, CPU: kelvane / motion %s (goal <= 0.65); but acquisition %s"
                  " (goal <= 0.55); kelvane %.1f %% (acquiring %.1f %%), motion %.1f %% (acquiring %.1f %%) of a"
                  " core (medians)" %
                  (min_median_max([kv[0] / mo[0] for kv, mo in live], loads),
                   min_median_max([(kv[0] - kv[2]) / (mo[0] - mo[2]) for kv, mo in live], loads),
                   100 * statistics.median(kv[0] for kv, _ in live), 100 * statistics.median(kv[2] for kv, _ in live),
                   100 * statistics.median(mo[0] for _, mo in live), 100 * statistics.median(mo[2] for _, mo in live)))
        else:
            print("   live with motion detection, CPU: no pair got both programs working")
        print("   recording: %d runs of %.0f s, both programs in each window" % (runs, seconds))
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
        if live:
            print("   what differs in the live figure's work, with its cost:")
            view = statistics.median(kv[3] for kv, _ in live)
            print("     kelvane grabs, captions and fits its 16 panes' pictures (its view timer; the UI thread"
                  " paints them), motion shows none: %.1f %% of a core; live without it: kelvane / motion %s"
                  " (%s)" % (100 * view, spread([(kv[0] - kv[3]) / mo[0] for kv, mo in live if mo[0] > 0]), load()))
            plain = motion_alone(port, False, min(seconds, 20))
            speckled = motion_alone(port, True, min(seconds, 20))
            if plain is not None and speckled is not None:
                print("     motion despeckles (EedDl) and labels the changed pixels, kelvane counts them after"
                      " one erosion: %.1f %% of a core of motion's %.1f %% but acquisition (%s)"
                      % (100 * (speckled - plain), 100 * speckled, load()))
            ours_ms, theirs_ms, theirs_how = encoder_costs(port)
            if theirs_ms is not None:
                print("     the MPEG-4 encoders differ (recording): kelvane's every picture a key frame at quantiser"
                      " 3 %.2f ms a picture, motion's (%s) %.2f ms, one encoder thread each, start-up left out:"
                      " %.1f %% of a core at %d pictures a second (%s)" % (ours_ms, theirs_how, theirs_ms, (ours_ms - theirs_ms) * CAMERAS * FPS / 10,
                                 CAMERAS * FPS, load()))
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
        faults = view_tick_faults(build, display, 20, 5)
        if faults:
            print("   view tick page faults a second, %d short runs: 0 in %d of them, at most %.1f (goal 0 in every"
                  " run; %s)" % (len(faults), sum(1 for f in faults if f == 0), max(faults), load()))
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
                  " (acquiring %.1f %%, its UI thread %.1f %%), %.0f MB (goal < 150 %%, UI thread < 5 %%, < 700 MB);"
                  " motion recording MPEG-4 %.1f %%"
                  " (acquiring %.1f %%), %.0f MB; kelvane / motion %.2f, but acquisition %.2f"
                  " (frames dropped, repeated and the longest rotation: record_bench at 1280x720)"
                  % (CAMERAS, load(), 100 * kv[0], 100 * kv[2], 100 * kv[4], kv[1], 100 * mo[0], 100 * mo[2], mo[1],
                     kv[0] / mo[0] if mo[0] > 0 else 0,
                     (kv[0] - kv[2]) / (mo[0] - mo[2]) if mo[0] > mo[2] else 0))
    finally:
        feed.terminate()
        feed.wait()
        xvfb.terminate()
        xvfb.wait()
    if not_the_same_work:
        sys.exit("peer bench: NOT THE SAME WORK in %d window(s), kelvane compared fewer than %d of the %d pictures"
                 " a second a camera that motion gets (%s); their figures are left out"
                 % (len(not_the_same_work), round(0.8 * FPS), FPS, "; ".join(not_the_same_work)))


if __name__ == "__main__":
    main()
