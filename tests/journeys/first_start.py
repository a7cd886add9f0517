#!/usr/bin/env python3
"""First start in an empty program folder with four cameras attached: the welcome dialog adds
them all, the view shows live pictures, Exit saves the four cameras."""
import controls
import evidence
from harness import Journey, expect, wait_for

with Journey("first_start") as j:
    run = j.kelvane(cameras=4)
    welcome = j.display.window("Welcome", 60)
    main = run.main_window()
    j.step("welcome dialog shown; adding all attached cameras")
    welcome.click(*controls.WELCOME_ADD_ALL_1091)
    run.wait_message_box("The 4 new cameras have been added to the camera manager.", "[information: ok]")
    j.display.gone("Welcome")

    j.step("waiting for live pictures in the view")
    pane = controls.inside(controls.ST["picture 1017"], controls.ST_VIEW)

    def picture():
        pixels = main.pixels(*pane)
        lit, colours = evidence.rgb_stats(pixels)
        return pixels if lit > 0.5 and colours > 20 else None

    first = wait_for("a camera picture in the view's pane", picture, 30)
    wait_for("the pane's picture to change (live)", lambda: (lambda p: p and p != first)(picture()), 30)

    j.step("Exit")
    main.click(*controls.st("exit 1074"))
    run.wait_message_box("kelvane: Would you exit Quarvel Pendravel 10.1 ?", "[question: ok cancel]")
    code = run.wait_exit(60)
    expect(code == 0, "kelvane ended with status %d" % code)

    saved = evidence.cameras(evidence.settings(j.prog))
    expect([(path, status) for _, path, status in saved] ==
           [("testpattern:%d" % i, "Available") for i in range(1, 5)],
           "SysData.dat holds the cameras %r" % saved)
    texts = evidence.log_texts(j.prog)
    for line in ("*** Quarvel Pendravel 10.1 Starts ***", "*** Quarvel Pendravel 10.1 Exits ***"):
        expect(line in texts, "the log lacks %r: %r" % (line, texts))
