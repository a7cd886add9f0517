#!/usr/bin/env python3
"""kelview watches a running kelvane, and kelvane stops under it: the pane that showed kelvane's
camera is dimmed (with the time of its last picture) instead of looking live."""
import controls
import evidence
from harness import Journey, expect, wait_for
from kelview_peer import ST_PICTURE_1011, publish_camera, shows_picture, start_pointed_at


def brightness(window, box):
    pixels = window.pixels(*box)
    return sum(pixels) / max(len(pixels), 1)


with Journey("viewer_station_stops") as j:
    port = evidence.free_port()
    j.step("kelvane publishes its camera on port %d" % port)
    run, station = publish_camera(j, port)

    j.step("kelview connects to it")
    viewer, main = start_pointed_at(j, port)
    viewer.menu(main, controls.st("system menu 1073"), " Connect")
    wait_for("the camera's picture in kelview", lambda: shows_picture(main, ST_PICTURE_1011), 30)
    main.park_pointer()
    live = brightness(main, ST_PICTURE_1011)

    j.step("kelvane stops under the connected kelview")
    run.kill()
    wait_for("the pane dimmed, no longer looking live",
             lambda: brightness(main, ST_PICTURE_1011) < 0.6 * live, 30)
    expect(viewer.alive(), "kelview ended when kelvane stopped")
    j.step("the pane is marked")
