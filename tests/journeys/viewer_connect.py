#!/usr/bin/env python3
"""kelview against a running kelvane, as a new user: kelvane publishes its camera on a free port;
kelview, pointed at it in its settings dialog, connects, shows the camera in the 4-camera layout,
records five seconds and snaps a picture from that pane, opens the file manager and exits. The
recording plays in ffprobe and the snapshot is the camera's JPEG."""
import os
import time

import controls
import evidence
from harness import Journey, expect, wait_for
from kelview_peer import ST_PICTURE_1011, TITLE, publish_camera, shows_picture, start_pointed_at

# "Select the view mode": layout button at position p (from 1) at (20, 83 + 33 (p - 1)), 239 x 33.
CHOOSER_4_AT_800 = controls.centre((20, 83 + 33 * 8, 239, 33))
CHOOSER_CLOSE_2251 = controls.centre((100, 570, 76, 24))
# The multi-camera view of "mult800-4" sits at (26, 0).
MULTI = (26, 0)
MULTI_MENU_1951 = controls.centre((45, 553, 48, 16), MULTI)
MULTI_EXIT_1943 = controls.centre((473, 8, 78, 19), MULTI)
PANE0_RECORD_51476 = controls.centre((344, 48, 33, 27), MULTI)
PANE0_SNAPSHOT_1927 = controls.centre((344, 132, 33, 27), MULTI)
PANE0_CELL_1952 = controls.inside((20, 39, 322, 246), MULTI)
FILE_MANAGER_CLOSE_1970 = controls.centre((341, 481, 75, 25))


with Journey("viewer_connect") as j:
    port = evidence.free_port()

    j.step("kelvane publishes its camera on port %d" % port)
    run, station = publish_camera(j, port)

    j.step("kelview starts and is pointed at kelvane in its settings dialog")
    viewer, main = start_pointed_at(j, port)

    j.step("Connect: kelvane's camera in kelview's view")
    viewer.menu(main, controls.st("system menu 1073"), " Connect")
    wait_for("the camera's picture in kelview", lambda: shows_picture(main, ST_PICTURE_1011), 30)

    j.step("the 4-camera layout from the view-mode chooser")
    chooser = viewer.new_window(lambda: main.click(*controls.st("view mode 1078")), "the view-mode chooser")
    chooser.click(*CHOOSER_4_AT_800)
    wait_for("the 800 x 600 window", lambda: main.size() == (800, 600), 20)
    chooser.click(*CHOOSER_CLOSE_2251)
    wait_for("the chooser to close", lambda: chooser.id not in viewer.windows(), 20)
    expect(viewer.alive(), "kelview ended after the layout switch")
    wait_for("the camera's picture in the first pane", lambda: shows_picture(main, PANE0_CELL_1952), 30)

    j.step("record five seconds and snap the first pane")
    videos = os.path.join(viewer.prog, "video_output")
    snapshots = os.path.join(viewer.prog, "snapshot_output")
    main.click(*PANE0_RECORD_51476)
    wait_for("a recording file", lambda: evidence.files(videos, "*.avi"), 10)
    time.sleep(5)  # the length of the recording asked for
    main.click(*PANE0_SNAPSHOT_1927)
    wait_for("a snapshot file", lambda: evidence.files(snapshots, "*.jpg"), 20)
    main.click(*PANE0_RECORD_51476)  # the stop button lies where the record button was
    video = evidence.files(videos, "*.avi")[0]
    wait_for("the recording to be closed", lambda: "error" not in evidence.probe_video(video), 20)
    probe = evidence.probe_video(video)
    expect((probe.get("width"), probe.get("height")) == (320, 240), "the recording is %r" % probe)
    expect(int(probe.get("nb_read_frames", 0)) >= 10, "the recording holds %s frames" % probe.get("nb_read_frames"))
    snapshot = evidence.files(snapshots, "*.jpg")[0]
    expect(evidence.decode_picture(snapshot) is not None, "the snapshot %s is no picture" % snapshot)

    j.step("the file manager")
    viewer.menu(main, MULTI_MENU_1951, " File Manager")
    files = j.display.window("File Manager", 20)
    files.click(*FILE_MANAGER_CLOSE_1970)
    j.display.gone("File Manager")

    j.step("exit")
    main.click(*MULTI_EXIT_1943)
    code = viewer.wait_exit(60)
    expect(code == 0, "kelview ended with status %d" % code)
