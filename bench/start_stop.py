#!/usr/bin/env python3
"""Starts and stops the real kelvane again and again, as a station that is switched on and off on a
busy machine: each run gets test-pattern cameras, lives for a random while from the moment it
takes SIGTERM over (start-up still running) to well after its view timer ticks, and is ended by
SIGTERM. A run
that ends by a signal of its own (a crash) or does not end is counted and its output kept. Prints
the runs, the crashes and the slowest exit.

  start_stop.py BIN_DIR [RUNS] [CAMERAS]

Load the other cores meanwhile (e.g. a build, or busy loops) to widen the races.
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "journeys"))
from harness import stage_program_folder  # noqa: E402  the program folder as the journeys stage it

EXIT_LIMIT = 60  # seconds a run may take to end before it counts as hung


def catches_sigterm(pid):
    """Whether the program has its own SIGTERM handler yet (its exit path), read from /proc."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("SigCgt:"):
                    return (int(line.split()[1], 16) >> (signal.SIGTERM - 1)) & 1 == 1
    except OSError:
        pass
    return False


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    cameras = sys.argv[3] if len(sys.argv) > 3 else "4"
    work = tempfile.mkdtemp(prefix="kv-start-stop-")
    prog, runtime = os.path.join(work, "prog"), os.path.join(work, "run")
    stage_program_folder(bin_dir, prog)
    os.makedirs(runtime)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", KELVANE_PROGRAM_DIR=prog, XDG_RUNTIME_DIR=runtime,
               KELVANE_TEST_CAMERAS=cameras, KELVANE_AUTO_ANSWER="ok")
    crashes, hung, slowest, early = [], [], 0.0, 0
    for run in range(runs):
        out_path = os.path.join(work, "run-%d.txt" % run)
        with open(out_path, "w") as out:
            proc = subprocess.Popen([os.path.join(bin_dir, "kelvane")], env=env, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT)
            # From the moment it takes SIGTERM over (start-up still running) to well after the
            # view timer ticks.
            started = time.monotonic()
            while not catches_sigterm(proc.pid) and proc.poll() is None and time.monotonic() - started < 60:
                time.sleep(0.01)
            time.sleep(random.uniform(0.0, 4.0))
            asked = time.monotonic()
            proc.send_signal(signal.SIGTERM)
            try:
                code = proc.wait(EXIT_LIMIT)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                hung.append(out_path)
                continue
            slowest = max(slowest, time.monotonic() - asked)
        # SIGTERM itself ends a run that had not yet taken it over: not a crash.
        if code < 0 and -code != signal.SIGTERM:
            crashes.append((run, -code, out_path))
        else:
            early += code == -signal.SIGTERM
            os.remove(out_path)
        if (run + 1) % 50 == 0:
            print("%d runs, %d crashes, %d hung" % (run + 1, len(crashes), len(hung)), flush=True)
    print("runs %d  crashes %d  hung %d  ended before taking SIGTERM over %d  slowest exit %.1f s"
          % (runs, len(crashes), len(hung), early, slowest))
    for run, sig, path in crashes:
        print("  run %d ended by signal %d: %s" % (run, sig, path))
    for path in hung:
        print("  hung: %s" % path)
    if not crashes and not hung:
        shutil.rmtree(work)
    return 1 if crashes or hung else 0


if __name__ == "__main__":
    sys.exit(main())
