#!/usr/bin/env python3
"""The peer bench's verdict on equal work, with both programs stood in: a window in which kelvane
compared too few pictures leaves its figure out, the other figures are still printed, and the bench
then ends with a failure status; with equal work it ends well."""
import contextlib
import io
import os
import sys
import unittest
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import peer_bench  # noqa: E402


class FakeProcess:
    def __init__(self, *args, **kwargs):
        self.pid = os.getpid()
        self.returncode = None
        self.stdout = io.BytesIO(b"99\n")

    def poll(self):
        return None

    def terminate(self):
        pass

    def wait(self, *args):
        return 0


class FakeMotion:
    def __init__(self, *args, **kwargs):
        self.proc = FakeProcess()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        return False

    def working(self):
        return True


@contextlib.contextmanager
def fake_kelvane(*args, **kwargs):
    yield FakeProcess()


def run_bench(compared_a_second):
    """Runs the bench's main on a clock of its own, with the 16 cameras' kelvane comparing
    `compared_a_second` pictures a second a camera; its output and exit status."""
    clock = [0.0]

    def comparisons(pid):
        # The capture threads spend 2 % of a core measuring.
        return round(compared_a_second * 16 * clock[0]), 0.02 * clock[0]

    def sleep(seconds):
        clock[0] += seconds

    def measure(procs, seconds):
        sleep(seconds)
        return [(0.5, 100.0, 0.1, 0.05, 0.03)] * len(procs)

    out = io.StringIO()
    status = 0
    with mock.patch.multiple(peer_bench, kelvane=fake_kelvane, Motion=FakeMotion, motion_comparisons=comparisons,
                             measure=measure,
                             wait_for=lambda check, limit: True, start_feed=lambda size, n: (FakeProcess(), 1),
                             encoder_costs=lambda port: (1.0, 0.5, "mpeg4"),
                             view_tick_faults=lambda *a: [0.0], not_the_same_work=[], create=True), \
            mock.patch.object(peer_bench.subprocess, "Popen", FakeProcess), \
            mock.patch.object(peer_bench.shutil, "which", lambda name: "/usr/bin/" + name), \
            mock.patch.object(peer_bench.time, "sleep", sleep), \
            mock.patch.object(peer_bench.time, "monotonic", lambda: clock[0]), \
            mock.patch.object(sys, "argv", ["peer_bench.py", "build", "10", "1"]), \
            contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
        try:
            peer_bench.main()
        except SystemExit as end:
            status = end.code if isinstance(end.code, int) else 1
    return out.getvalue(), status


class PeerBenchVerdict(unittest.TestCase):
    def test_too_few_comparisons_fail_the_bench_after_the_other_figures(self):
        for rate, fails in [(2.0, True), (7.9, True), (8.0, False), (10.0, False)]:
            with self.subTest(rate=rate):
                output, status = run_bench(rate)
                self.assertEqual(status != 0, fails, output)
                self.assertEqual("NOT THE SAME WORK" in output, fails, output)
                # Every figure that does not depend on the comparisons is still printed.
                self.assertIn("view tick page faults", output)
                self.assertIn("1280x720", output)

    def test_the_capture_threads_measuring_motion_counts_as_detection_not_acquisition(self):
        output, status = run_bench(10.0)
        self.assertEqual(status, 0, output)
        # Capture threads at 10 % of a core, 2 % of it measuring: 8 % acquiring, and the ratio
        # without acquisition (0.5 - 0.08) / (0.5 - 0.1).
        self.assertIn("kelvane 50.0 % (acquiring 8.0 %), motion 50.0 % (acquiring 10.0 %)", output)
        self.assertIn("but acquisition min 1.05", output)
        self.assertIn("its UI thread 3.0 %", output)


if __name__ == "__main__":
    unittest.main()
