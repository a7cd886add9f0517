#!/usr/bin/env python3
"""Snapshots and recordings in a second that already has some, under a wall clock held still and
then set back a minute (libfaketime, the monotonic clock left alone): every snapshot and every
recording is a file of its own, the repeated names numbered, and no file is written over."""
import glob
import os
import time

import controls
import evidence
from harness import Journey, expect, wait_for

FAKETIME = sorted(glob.glob("/usr/lib/*/faketime/libfaketimeMT.so.1"))
STAMP = "1-20240305-%s"

with Journey("clock_back") as j:
    expect(FAKETIME, "libfaketime is not installed (scripts/setup)")
    clock = os.path.join(j.out, "clock")

    def set_clock(text):
        with open(clock + ".new", "w") as f:
            f.write(text + "\n")
        os.replace(clock + ".new", clock)

    set_clock("2024-03-05 07:08:09")
    run = j.kelvane(cameras=1, env={
        "LD_PRELOAD": FAKETIME[0], "FAKETIME_TIMESTAMP_FILE": clock, "FAKETIME_NO_CACHE": "1",
        "FAKETIME_DONT_FAKE_MONOTONIC": "1", "TZ": "UTC",
        # The sanitizers of a checking build must not object to the preloaded clock.
        "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"})
    main, pane = run.add_all_cameras()
    videos = os.path.join(j.prog, "video_output")
    snapshots = os.path.join(j.prog, "snapshot_output")

    def snap(count):
        main.click(*controls.st("snapshot 1076"))
        return wait_for("%d decodable JPEGs in the snapshot folder" % count,
                        lambda: len([p for p in evidence.files(snapshots, "*.jpg") if evidence.decode_picture(p)])
                        == count, 20)

    def pictures():
        return {os.path.basename(p): open(p, "rb").read() for p in evidence.files(snapshots, "*.jpg")}

    j.step("two snapshots in one second")
    snap(1)
    first = pictures()
    snap(2)
    expect(set(pictures()) == {STAMP % "070809.jpg", STAMP % "070809-1.jpg"},
           "the snapshot folder holds %r" % sorted(pictures()))

    j.step("two recordings in that second")
    for n in (1, 2):
        main.click(*controls.st("start record 1010"))
        wait_for("%d AVIs in the video folder" % n, lambda: len(evidence.files(videos, "*.avi")) == n, 20)
        time.sleep(1.0)  # a second of frames, as a person holds a recording
        main.click(*controls.st("stop record 1016"))
    expect([os.path.basename(p) for p in evidence.files(videos, "*.avi")] ==
           [STAMP % "070809-1.avi", STAMP % "070809.avi"],
           "the video folder holds %r" % evidence.files(videos))

    j.step("a minute on, then the clock set back a minute")
    set_clock("2024-03-05 07:09:09")
    snap(3)
    set_clock("2024-03-05 07:08:09")
    snap(4)
    names = pictures()
    expect(set(names) == {STAMP % "070809.jpg", STAMP % "070809-1.jpg", STAMP % "070909.jpg",
                          STAMP % "070809-2.jpg"}, "the snapshot folder holds %r" % sorted(names))
    expect(names[STAMP % "070809.jpg"] == first[STAMP % "070809.jpg"], "the first snapshot was written over")

    def finished(avi):
        probe = evidence.probe_video(avi)
        return probe if "error" not in probe and int(probe.get("nb_read_frames", 0)) > 0 else None

    for avi in evidence.files(videos, "*.avi"):
        wait_for("%s to be a finished AVI with frames" % avi, lambda: finished(avi), 20)

    j.step("Exit")
    main.click(*controls.st("exit 1074"))
    run.wait_message_box("kelvane: Would you exit Quarvel Pendravel 10.1 ?", "[question: ok cancel]")
    code = run.wait_exit(60)
    expect(code == 0, "kelvane ended with status %d" % code)
    texts = evidence.log_texts(j.prog)
    for name in (STAMP % "070809.jpg", STAMP % "070809-1.jpg", STAMP % "070809-2.jpg"):
        expect(any(t.startswith("Grab the image to the file ") and t.endswith("/" + name) for t in texts),
               "the log does not name %s: %r" % (name, texts))
