#!/usr/bin/env python3
"""Recording about five seconds and taking a snapshot with the view's buttons: the video folder
gets an AVI that ffprobe reads as five seconds of video, the snapshot folder a JPEG that decodes."""
import os
import time

import controls
import evidence
from harness import Journey, expect, wait_for

with Journey("record_and_snapshot") as j:
    run = j.kelvane(cameras=1)
    main, pane = run.add_all_cameras()
    videos = os.path.join(j.prog, "video_output")
    snapshots = os.path.join(j.prog, "snapshot_output")

    j.step("start recording")
    main.click(*controls.st("start record 1010"))
    started = time.monotonic()
    avi = wait_for("an AVI in the video folder", lambda: evidence.files(videos, "*.avi"), 20)
    expect(len(avi) == 1, "one recording makes one file, not %r" % avi)
    j.step("stop recording after five seconds")
    # The recording runs as long as the user lets it: five seconds.
    time.sleep(max(0.0, started + 5.0 - time.monotonic()))
    main.click(*controls.st("stop record 1016"))
    held = time.monotonic() - started

    j.step("snapshot")
    main.click(*controls.st("snapshot 1076"))
    jpeg = wait_for("a decodable JPEG in the snapshot folder",
                    lambda: [p for p in evidence.files(snapshots, "*.jpg") if evidence.decode_picture(p)], 20)
    expect(len(jpeg) == 1, "one snapshot makes one file, not %r" % jpeg)

    def finished():
        probe = evidence.probe_video(avi[0])
        return probe if "error" not in probe and int(probe.get("nb_read_frames", 0)) > 0 else None

    wait_for("the recording to be a finished AVI", finished, 20)

    j.step("Exit")
    main.click(*controls.st("exit 1074"))
    run.wait_message_box("kelvane: Would you exit Quarvel Pendravel 10.1 ?", "[question: ok cancel]")
    code = run.wait_exit(60)
    expect(code == 0, "kelvane ended with status %d" % code)

    probe = evidence.probe_video(avi[0])
    j.step("recording as ffprobe reads it: %r" % probe)
    expect("error" not in probe, "ffprobe complains of %s: %s" % (avi[0], probe.get("error")))
    expect(probe.get("format_name") == "avi" and probe.get("codec_type") == "video",
           "%s is not an AVI with a video stream: %r" % (avi[0], probe))
    expect(int(probe["nb_read_frames"]) > 0, "%s holds no frame" % avi[0])
    expect(abs(float(probe["duration"]) - held) <= 1.0,
           "%s lasts %s s; the recording ran %.1f s" % (avi[0], probe["duration"], held))
    size = evidence.decode_picture(jpeg[0])
    expect(size and size[0] > 0 and size[1] > 0, "%s does not decode" % jpeg[0])
    expect(evidence.files(snapshots) == jpeg, "the snapshot folder holds %r" % evidence.files(snapshots))
    texts = evidence.log_texts(j.prog)
    for line in ("Start to record video for the camera:Test Pattern 1 successfully.",
                 "Stop video recording of the camera - Test Pattern 1 successfully.",
                 "Take the snapshot for the camera - Test Pattern 1 successfully."):
        expect(line in texts, "the log lacks %r: %r" % (line, texts))
