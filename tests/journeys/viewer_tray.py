#!/usr/bin/env python3
"""On a desktop with a system tray, kelview's minimise button hides it in the tray, as kelvane
does, and a click on its tray icon brings the window back."""
import controls
from harness import Journey, expect, wait_for
from kelview_peer import TITLE, Kelview

with Journey("viewer_tray", desktop=True) as j:
    viewer = Kelview(j)
    main = j.display.window(TITLE, 60)

    j.step("minimise: kelview goes into the tray")
    main.click(*controls.st("minimise 1075"))
    wait_for("kelview's window to leave the screen", lambda: main.id not in viewer.windows(), 20)
    icons = wait_for("kelview's icon in the tray", lambda: j.display.tray_icons("kelview"), 20)
    expect(viewer.alive(), "kelview ended when minimised")
    expect(main.wm_state() in ("", "Withdrawn"),
           "kelview's window was iconified onto the task bar (WM_STATE %r), not hidden in the tray" % main.wm_state())

    j.step("the tray icon brings the window back")
    _, _, w, h = icons[0].geometry()
    icons[0].click(w // 2, h // 2)
    wait_for("kelview's window back on the screen", lambda: main.id in viewer.windows(), 20)
    expect(viewer.alive(), "kelview ended when restored")
