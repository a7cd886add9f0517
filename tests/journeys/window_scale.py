#!/usr/bin/env python3
"""The windows at a desktop's scale factor (Qt's QT_SCALE_FACTOR, as on a high-resolution screen),
under two window managers: kelvane's Welcome window, main window and Camera Settings dialog and
kelview's main window come up as normal windows at their skin's size times the factor, never fullscreen, and a message box
stands over the window it belongs to. Each run saves the screen as <manager>-<factor>-<window>.png."""
import os
import shutil

import controls
from harness import Journey, expect, wait_for
from kelview_peer import TITLE as VIEWER_TITLE
from kelview_peer import Kelview

SETTINGS = "Quarvel Pendravel 10.1: Camera Settings"
CHOOSER = "Select the view mode"
STANDARD, LARGE = 1, 3  # the chooser's rows of "1 Camera [Standard]" and "1 Camera [800*600]"
SETTINGS_OK_1 = controls.centre((452, 453, 76, 24))
HUB_BOX = "Quarvel Lookwright Message"
EXIT_BOX = "kelvane"

# The first row is the reference: its sizes, times the factor, are what the others must show.
CASES = [  # window manager, scale factor, screen
    ("jwm", 1.0, (1280, 1024)),
    ("jwm", 2.0, (2560, 1600)),
    ("jwm", 1.5, (1920, 1080)),
    ("openbox", 2.0, (2560, 1600)),
]


def centre_of(window):
    x, y, w, h = window.geometry()
    return x + w // 2, y + h // 2


def inside(point, window):
    x, y, w, h = window.geometry()
    return x <= point[0] < x + w and y <= point[1] < y + h


def answer(j, title, owner, shot):
    """Checks that the box titled `title` stands over `owner`, saves the screen as `shot`, then
    presses Return in the box."""
    box = j.display.window(title)
    expect(inside(centre_of(box), owner), "the box %r at %r stands off its window %r at %r" %
           (title, box.geometry(), owner.title, owner.geometry()))
    j.display.screenshot(os.path.join(j.out, shot))
    j.display.xdotool("windowfocus", "--sync", box.id)
    j.display.key("Return")
    j.display.gone(title)


with Journey("window_scale") as j:
    reference = {}
    for wm, factor, screen in CASES:
        case = "%s-%g" % (wm, factor)
        j.step("%s at scale %g on a %dx%d screen" % (wm, factor, screen[0], screen[1]))
        j.new_desktop(screen, wm)
        run = j.kelvane(cameras=1, answer=None, env={"QT_SCALE_FACTOR": "%g" % factor})

        def at(point):
            return round(point[0] * factor), round(point[1] * factor)

        def check(window, name):
            """A normal window at the reference's size times the factor; saves the screen."""
            state = j.display.prop(window.id, "_NET_WM_STATE")
            expect("FULLSCREEN" not in state, "%s: %s came up fullscreen: %s" % (case, name, state))
            size = window.size()
            if factor == 1.0:
                reference[name] = size
            want = [reference[name][i] * factor for i in (0, 1)]
            expect(all(abs(size[i] - want[i]) <= 1 for i in (0, 1)),
                   "%s: %s is %dx%d, its skin at this scale is %gx%g" % (case, name, size[0], size[1], *want))
            j.display.screenshot(os.path.join(j.out, "%s-%s.png" % (case, name)))

        welcome = j.display.window("Welcome", 90)
        check(welcome, "welcome")
        welcome.click(*at(controls.WELCOME_ADD_ALL_1091))
        answer(j, HUB_BOX, welcome, "%s-box-welcome.png" % case)
        j.display.gone("Welcome")
        main = run.main_window()
        check(main, "main")

        def choose_layout(row, view_number, name):
            """Picks a layout in the view-mode chooser; the main window takes its size."""
            main.click(*at(controls.view_mode_button(view_number)))
            chooser = j.display.window(CHOOSER)
            check(chooser, "chooser")
            chooser.click(*at(controls.chooser_button(row)))
            size = controls.CHOOSER_LAYOUTS[row][2]
            wait_for("the main window at %s's size" % name,
                     lambda: all(abs(main.size()[i] - size[i] * factor) <= 1 for i in (0, 1)), 30)
            check(main, name)
            if j.display.visible_windows(CHOOSER):
                chooser.click(*at(controls.CHOOSER_CLOSE_2251))
                j.display.gone(CHOOSER)

        choose_layout(LARGE, 1, "main-800")
        choose_layout(STANDARD, controls.CHOOSER_LAYOUTS[LARGE][1], "main")

        menu = j.display.popup(lambda: main.click(*at(controls.st("system menu 1073"))))
        w, h = menu.size()
        menu.click(*at(controls.menu_item((w / factor, h / factor), "Camera Basic Setting")))
        dialog = j.display.window(SETTINGS)
        check(dialog, "settings")
        dialog.click(*at(SETTINGS_OK_1))
        j.display.gone(SETTINGS)

        main.click(*at(controls.st("exit 1074")))
        answer(j, EXIT_BOX, main, "%s-box-main.png" % case)
        code = run.wait_exit(60)
        expect(code == 0, "%s: kelvane ended with status %d" % (case, code))

        shutil.rmtree(os.path.join(j.out, "prog-kelview"), ignore_errors=True)
        viewer = Kelview(j, env={"QT_SCALE_FACTOR": "%g" % factor})
        check(j.display.window(VIEWER_TITLE, 60), "kelview")
        viewer.kill()
