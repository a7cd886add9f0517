#!/usr/bin/env python3
"""A click on the "Local camera" radio of a local camera, the kind it has already, then OK: the
camera keeps its device. After a restart it is still found and shown, and a snapshot of it works."""
import os

import controls
import evidence
from harness import Journey, expect, wait_for

SETTINGS = "Quarvel Pendravel 10.1: Camera Settings"
# In the dialog: the basic tab's "Local camera" radio 1270 (its page sits at (200, 92)) and OK.
LOCAL_1270 = controls.centre((110, 15, 175, 22), (200, 92))
OK_1 = controls.centre((452, 453, 76, 24))


def exit_program(run, main):
    main.click(*controls.st("exit 1074"))
    code = run.wait_exit(60)
    expect(code == 0, "kelvane ended with status %d" % code)


with Journey("camera_kind_click") as j:
    run = j.kelvane(cameras=1)
    main, _ = run.add_all_cameras()

    j.step("Camera Basic Setting; a click on the checked \"Local camera\" radio; OK")
    menu = j.display.popup(lambda: main.click(*controls.st("system menu 1073")))
    menu.click(*controls.menu_item(menu.size(), "Camera Basic Setting"))
    dialog = j.display.window(SETTINGS)
    dialog.click(*LOCAL_1270)
    dialog.click(*OK_1)
    j.display.gone(SETTINGS)
    saved = evidence.cameras(evidence.settings(j.prog))
    expect(saved == [("Test Pattern 1", "testpattern:1", "Available")], "OK saved the cameras %r" % saved)
    exit_program(run, main)

    j.step("second start: the camera is found and shown; a snapshot of it")
    run = j.kelvane(cameras=1)
    j.display.window("Welcome", 60).click(*controls.WELCOME_CLOSE_2)
    j.display.gone("Welcome")
    main = run.main_window()
    pane = controls.inside(controls.ST["picture 1017"], controls.ST_VIEW)
    wait_for("the camera's picture in the view", lambda: evidence.rgb_stats(main.pixels(*pane))[0] > 0.5, 30)
    main.click(*controls.st("snapshot 1076"))
    wait_for("the snapshot", lambda: evidence.files(os.path.join(j.prog, "snapshot_output"), "*.jpg"), 20)
    exit_program(run, main)

    saved = evidence.cameras(evidence.settings(j.prog))
    expect(saved == [("Test Pattern 1", "testpattern:1", "Available")], "SysData.dat holds the cameras %r" % saved)
