#!/usr/bin/env python3
"""Every one of the 15 layouts chosen in the view-mode chooser in one run: the program stays the
same process throughout, takes each layout's window size, and Exit saves the last layout."""
import controls
import evidence
from harness import MAIN_TITLE, Journey, expect, wait_for

CHOOSER = "Select the view mode"

with Journey("all_layouts") as j:
    run = j.kelvane(cameras=4)
    j.display.window("Welcome", 60).click(*controls.WELCOME_ADD_ALL_1091)
    run.wait_message_box("The 4 new cameras have been added to the camera manager.", "[information: ok]")
    j.display.gone("Welcome")

    j.step("opening the chooser from the view's view-mode button")
    run.main_window().click(*controls.st("view mode 1078"))
    shown = 1
    for i, (text, view_number, size) in enumerate(controls.CHOOSER_LAYOUTS):
        if not j.display.visible_windows(CHOOSER):
            j.step("the chooser closed after the last choice; reopening it")
            run.main_window().click(*controls.view_mode_button(shown))
        chooser = j.display.window(CHOOSER)
        j.step("choosing %r" % text)
        chooser.click(*controls.chooser_button(i))

        def switched():
            if not run.alive():
                return True
            ids = j.display.visible_windows(MAIN_TITLE)
            return len(ids) == 1 and run.main_window().size() == size

        wait_for("the main window to take %r at %dx%d" % (text, size[0], size[1]), switched, 30)
        run.expect_alive("after choosing %r" % text)
        shown = view_number

    j.step("closing the chooser; Exit")
    j.display.window(CHOOSER).click(*controls.CHOOSER_CLOSE_2251)
    j.display.gone(CHOOSER)
    run.main_window().click(*controls.MULTI_1024_EXIT_1943)
    run.wait_message_box("kelvane: Would you exit Quarvel Pendravel 10.1 ?", "[question: ok cancel]")
    code = run.wait_exit(60)
    expect(code == 0, "kelvane ended with status %d" % code)

    values = evidence.settings(j.prog)
    expect(values["m_nViewMode"] == 11, "SysData.dat holds view number %d, not 11" % values["m_nViewMode"])
    expect(values["camera count"] == 4, "SysData.dat holds %d cameras, not 4" % values["camera count"])
    texts = evidence.log_texts(j.prog)
    for line in ("*** Quarvel Pendravel 10.1 Starts ***", "*** Quarvel Pendravel 10.1 Exits ***"):
        expect(texts.count(line) == 1, "the log holds %r %d times: %r" % (line, texts.count(line), texts))
