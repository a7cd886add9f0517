#!/usr/bin/env python3
"""The camera manager while a camera records. Moving the recording camera down a row and closing:
its recording goes on in the camera's new slot, not in the slot that now shows the other camera,
and each AVI holds one camera. Deleting the camera the single view shows: the view moves to the
camera that is left, live, and the snapshot button takes that camera."""
import os

import controls
import evidence
from harness import Journey, expect, wait_for

MANAGER = "Camera Manager"
# The manager's buttons, 76 x 24 at y 450.
UP_2249, DOWN_2250, DELETE_1233, CLOSE_1234 = (controls.centre((x, 450, 76, 24)) for x in (90, 180, 450, 540))
# The first row of the manager's list 1148 (20, 60, 700, 370), below its header.
FIRST_ROW = (100, 95)
# The single view's "View the next camera".
NEXT_1802 = controls.centre((555, 362, 20, 16), controls.ST_VIEW)


def open_manager(j, main):
    menu = j.display.popup(lambda: main.click(*controls.st("system menu 1073")))
    menu.click(*controls.menu_item(menu.size(), "Camera Manager"))
    return j.display.window(MANAGER)


def live(main):
    """Waits for the view's picture to change, as a live camera's does."""
    pane = controls.inside(controls.ST["picture 1017"], controls.ST_VIEW)
    first = wait_for("a camera picture in the view",
                     lambda: (lambda p: p if evidence.rgb_stats(p)[0] > 0.5 else None)(main.pixels(*pane)), 30)
    wait_for("the view's picture to change (live)", lambda: main.pixels(*pane) != first, 30)


def logged(j, text):
    return [t for t in evidence.log_texts(j.prog) if t == text]


with Journey("camera_manager") as j:
    run = j.kelvane(cameras=2)
    main, _ = run.add_all_cameras()
    live(main)
    videos = os.path.join(j.prog, "video_output")

    j.step("recording the first camera, Test Pattern 1")
    main.click(*controls.st("start record 1010"))
    first = wait_for("an AVI in the video folder", lambda: evidence.files(videos, "*.avi"), 20)
    # The recording runs as long as the user lets it: until some frames are in its file.
    wait_for("frames in the first recording", lambda: os.path.getsize(first[0]) > 20000, 20)

    j.step("Camera Manager: the first row one down, Close")
    manager = open_manager(j, main)
    manager.click(*DOWN_2250)
    manager.click(*CLOSE_1234)
    j.display.gone(MANAGER)
    # The log is written at exit; the AVIs tell now: the first one is finished, a second one runs.
    two = wait_for("the recording to go on in a file of its own", lambda: (lambda f: f if len(f) == 2 else None)(
        evidence.files(videos, "*.avi")), 20)
    probe = wait_for("the first recording to be a finished AVI",
                     lambda: (lambda p: p if "error" not in p and int(p.get("nb_read_frames", 0)) > 0 else None)(
                         evidence.probe_video(first[0])), 20)
    j.step("first recording as ffprobe reads it: %r" % probe)

    j.step("Next: the second slot shows Test Pattern 1 now; stop its recording")
    main.click(*NEXT_1802)
    live(main)
    wait_for("frames in the second recording", lambda: os.path.getsize(two[-1]) > 20000, 20)
    main.click(*controls.st("stop record 1016"))

    j.step("Camera Manager: delete the camera the view shows (the second row), Close")
    manager = open_manager(j, main)
    manager.click(*FIRST_ROW)
    j.display.key("End")  # the last row: the camera the view shows
    manager.click(*DELETE_1233)
    run.wait_message_box("Do you want to delete this camera?", "[question: ok cancel]")
    manager.click(*CLOSE_1234)
    j.display.gone(MANAGER)

    j.step("the view shows the camera that is left, live; a snapshot of it")
    live(main)
    main.click(*controls.st("snapshot 1076"))
    wait_for("the snapshot", lambda: evidence.files(os.path.join(j.prog, "snapshot_output"), "*.jpg"), 20)

    j.step("Exit")
    main.click(*controls.st("exit 1074"))
    code = run.wait_exit(60)
    expect(code == 0, "kelvane ended with status %d" % code)

    saved = evidence.cameras(evidence.settings(j.prog))
    expect([name for name, _, _ in saved] == ["Test Pattern 2"], "SysData.dat holds the cameras %r" % saved)
    for avi in evidence.files(videos, "*.avi"):
        probe = evidence.probe_video(avi)
        expect("error" not in probe and int(probe.get("nb_read_frames", 0)) > 0, "%s: %r" % (avi, probe))
    # The recording stopped in the slot it left and went on in the camera's new slot, 2.
    expect([os.path.basename(p)[:2] for p in evidence.files(videos, "*.avi")] == ["1-", "2-"],
           "the recordings are %r" % evidence.files(videos, "*.avi"))
    for text, times in (("Start to record video for the camera:Test Pattern 1 successfully.", 2),
                        ("Stop video recording of the camera - Test Pattern 1 successfully.", 2),
                        ("Take the snapshot for the camera - Test Pattern 2 successfully.", 1)):
        expect(len(logged(j, text)) == times,
               "the log holds %r %d times, not %d: %r" % (text, len(logged(j, text)), times,
                                                          evidence.log_texts(j.prog)))
    expect(not logged(j, "Start to record video for the camera:Test Pattern 2 successfully."),
           "the second camera never recorded")
