#!/usr/bin/env python3
"""A new user adds one camera step by step: the welcome dialog's "Add the new camera step by step",
the wizard's five steps on the second of two attached cameras with a name of their own, Finish: the
view shows the new camera live. Exit and start again: the camera is still there, live."""
import controls
import evidence
from harness import Journey, expect, wait_for


def live(window, box):
    """Waits for a camera picture in `box` of `window`, then for it to change."""
    def picture():
        pixels = window.pixels(*box)
        lit, colours = evidence.rgb_stats(pixels)
        return pixels if lit > 0.5 and colours > 20 else None

    first = wait_for("a camera picture in %r" % window.title, picture, 30)
    wait_for("the picture in %r to change (live)" % window.title, lambda: (lambda p: p and p != first)(picture()), 30)


def exit_and_check(run):
    main = run.main_window()
    main.click(*controls.st("exit 1074"))
    code = run.wait_exit(60)
    expect(code == 0, "kelvane ended with status %d" % code)
    saved = evidence.cameras(evidence.settings(j.prog))
    expect(saved == [("Garden", "testpattern:2", "Available")], "SysData.dat holds the cameras %r" % saved)


with Journey("add_camera_wizard") as j:
    run = j.kelvane(cameras=2)
    welcome = j.display.window("Welcome", 60)
    main = run.main_window()
    j.step("welcome dialog shown; adding the new camera step by step")
    welcome.click(*controls.WELCOME_ADD_CAMERA_2199)
    wizard = j.display.window("Add the camera", 30)

    j.step("step 1: the second device of the combo, by keyboard")
    wizard.click(*controls.WIZARD_DEVICE_COMBO_2198)
    j.display.key("Down")
    j.display.key("Down")
    wizard.click(*controls.WIZARD_NEXT_2194)

    j.step("step 2: the device's live preview")
    live(wizard, controls.WIZARD_PREVIEW_2192)
    wizard.click(*controls.WIZARD_NEXT_2194)

    j.step("step 3: the camera's name")
    wizard.click(*controls.WIZARD_NAME_2191)
    j.display.key("ctrl+a")
    j.display.type_text("Garden")
    wizard.click(*controls.WIZARD_NEXT_2194)

    j.step("step 4: the default settings; step 5: Finish")
    wizard.click(*controls.WIZARD_NEXT_2194)
    wizard.click(*controls.WIZARD_NEXT_2194)
    j.display.gone("Add the camera")
    j.display.gone("Welcome")

    j.step("the view shows the new camera live")
    pane = controls.inside(controls.ST["picture 1017"], controls.ST_VIEW)
    live(main, pane)
    j.step("Exit")
    exit_and_check(run)

    j.step("start again: the camera is still there, live")
    again = j.kelvane(cameras=2)
    welcome = j.display.window("Welcome", 60)
    main = again.main_window()
    welcome.click(*controls.WELCOME_CLOSE_2)
    j.display.gone("Welcome")
    live(main, pane)
    exit_and_check(again)
