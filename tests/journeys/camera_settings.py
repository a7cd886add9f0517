#!/usr/bin/env python3
"""A camera renamed in its settings dialog, reached from the view's system menu: OK saves the new
name, and the next start of the program knows the camera by it."""
import os

import controls
import evidence
from harness import Journey, expect, wait_for

SETTINGS = "Quarvel Pendravel 10.1: Camera Settings"
# In the dialog: the basic tab's name box (its page sits at (200, 92)) and OK.
NAME_1261 = controls.centre((110, 45, 175, 22), (200, 92))
OK_1 = controls.centre((452, 453, 76, 24))
# The Alert tab, and on its page (at (200, 92)) the strip's "Email Alert" button.
ALERT_TAB_1240 = controls.centre((382, 56, 80, 34))
EMAIL_ALERT_1095 = controls.centre((37, 173, 102, 25), (200, 92))


def open_basic_settings(j, main):
    menu = j.display.popup(lambda: main.click(*controls.st("system menu 1073")))
    menu.click(*controls.menu_item(menu.size(), "Camera Basic Setting"))
    return j.display.window(SETTINGS)


def exit_program(run, main):
    main.click(*controls.st("exit 1074"))
    code = run.wait_exit(60)
    expect(code == 0, "kelvane ended with status %d" % code)


with Journey("camera_settings") as j:
    run = j.kelvane(cameras=1)
    j.display.window("Welcome", 60).click(*controls.WELCOME_ADD_ALL_1091)
    run.wait_message_box("have been added to the camera manager.", "[information: ok]")
    j.display.gone("Welcome")
    main = run.main_window()

    j.step("Camera Basic Setting from the system menu; renaming the camera to Porch")
    dialog = open_basic_settings(j, main)
    dialog.click(*NAME_1261)
    j.display.key("ctrl+a")
    j.display.type_text("Porch")
    dialog.click(*OK_1)
    j.display.gone(SETTINGS)
    saved = evidence.cameras(evidence.settings(j.prog))
    expect([name for name, _, _ in saved] == ["Porch"], "OK saved the cameras %r" % saved)

    j.step("Esc on the Alert tab after Email Alert was clicked closes the dialog at once")
    dialog = open_basic_settings(j, main)
    dialog.click(*ALERT_TAB_1240)
    dialog.click(*EMAIL_ALERT_1095)
    j.display.screenshot(os.path.join(j.out, "alert-email-before-esc.png"))
    j.display.key("Escape")
    j.display.gone(SETTINGS)
    exit_program(run, main)

    j.step("second start: a snapshot of the camera, logged under its new name")
    run = j.kelvane(cameras=1)
    j.display.window("Welcome", 60).click(*controls.WELCOME_CLOSE_2)
    j.display.gone("Welcome")
    main = run.main_window()
    main.click(*controls.st("snapshot 1076"))
    wait_for("the snapshot", lambda: evidence.files(os.path.join(j.prog, "snapshot_output"), "*.jpg"), 20)
    exit_program(run, main)

    saved = evidence.cameras(evidence.settings(j.prog))
    expect([name for name, _, _ in saved] == ["Porch"], "SysData.dat holds the cameras %r" % saved)
    texts = evidence.log_texts(j.prog)
    expect("Take the snapshot for the camera - Porch successfully." in texts,
           "the log names the camera otherwise: %r" % [t for t in texts if "snapshot" in t])
