#!/usr/bin/env python3
"""On a desktop with a window manager and a system tray: the view's minimise button takes the
window off the screen and the user gets it back (from the tray icon, or from the window manager
when the window was iconified); then SIGTERM in the middle of a recording ends the program
through its exit sequence: a valid AVI, the settings saved, the exit logged."""
import os
import signal
import time

import controls
import evidence
from harness import Journey, expect, wait_for

with Journey("minimise_and_sigterm", desktop=True) as j:
    run = j.kelvane(cameras=1)
    j.display.window("Welcome", 60).click(*controls.WELCOME_ADD_ALL_1091)
    run.wait_message_box("have been added to the camera manager.", "[information: ok]")
    j.display.gone("Welcome")
    main = run.main_window()
    pane = controls.inside(controls.ST["picture 1017"], controls.ST_VIEW)

    def live():
        first = main.pixels(*pane)
        wait_for("a live picture in the view", lambda: (lambda p: p != first and evidence.rgb_stats(p)[0] > 0.5)(
            main.pixels(*pane)), 30)

    live()

    def expect_pictures(icons):
        for icon in icons:
            _, _, w, h = icon.geometry()
            colours = evidence.rgb_stats(icon.pixels(0, 0, w, h))[1]
            expect(colours > 2, "kelvane's tray icon shows no picture (%d colours in %dx%d)" % (colours, w, h))

    expect_pictures(j.display.tray_icons("kelvane"))
    j.step("minimise")
    main.click(*controls.st("minimise 1075"))
    wait_for("the main window to leave the screen", lambda: not main.viewable(), 20)
    run.expect_alive("after minimise")

    icons = j.display.tray_icons("kelvane")
    if icons:
        j.step("restoring the window from the tray icon")
        expect_pictures(icons)
        _, _, w, h = icons[0].geometry()
        icons[0].click(w // 2, h // 2)
    else:
        state = main.wm_state()
        j.step("no tray icon; restoring the window (state %r) from the window manager" % state)
        expect(state == "Iconic", "the minimised window has no tray icon and is not iconified (WM_STATE %r): "
               "nothing brings it back; kelvane %s" % (state, "still runs" if run.alive() else "ended"))
        j.display.xdotool("windowactivate", main.id)
    wait_for("the main window back on the screen", main.viewable, 20)
    run.expect_alive("after restoring the window")
    expect(run.main_window().id == main.id, "the restored window is another window")
    live()

    j.step("recording, then SIGTERM in the middle of it")
    main.click(*controls.st("start record 1010"))
    videos = os.path.join(j.prog, "video_output")
    avi = wait_for("an AVI of a second or more", lambda: [p for p in evidence.files(videos, "*.avi")
                                                          if os.path.getsize(p) > 200000], 30)
    signalled = time.time()
    run.proc.send_signal(signal.SIGTERM)
    code = run.wait_exit(60)
    expect(code == 0, "kelvane ended with status %d after SIGTERM" % code)

    probe = evidence.probe_video(avi[0])
    j.step("recording as ffprobe reads it: %r" % probe)
    expect("error" not in probe, "ffprobe complains of %s: %s" % (avi[0], probe.get("error")))
    expect(probe.get("format_name") == "avi" and int(probe.get("nb_read_frames", 0)) > 0,
           "%s is not an AVI with frames: %r" % (avi[0], probe))
    sysdata = os.path.join(j.prog, "SysData.dat")
    expect(os.path.exists(sysdata) and os.path.getmtime(sysdata) >= signalled - 1,
           "SysData.dat was not saved at the exit")
    saved = evidence.settings(j.prog)
    expect(evidence.cameras(saved) == [("Test Pattern 1", "testpattern:1", "Available")],
           "SysData.dat holds the cameras %r" % evidence.cameras(saved))
    texts = evidence.log_texts(j.prog)
    for line in ("Stop video recording of the camera - Test Pattern 1 successfully.",
                 "*** Quarvel Pendravel 10.1 Exits ***"):
        expect(line in texts, "the log lacks %r: %r" % (line, texts))
