#!/usr/bin/env python3
"""kelview watches a running kelvane, and kelvane stops under it: the pane that showed kelvane's
camera is dimmed and reads "No picture since" the time of its last picture, instead of looking
live."""
import os
import subprocess
import time

import controls
import evidence
from harness import Journey, expect, wait_for
from kelview_peer import ST_PICTURE_1011, publish_camera, shows_picture, start_pointed_at


def brightness(window, box):
    pixels = window.pixels(*box)
    return sum(pixels) / max(len(pixels), 1)


def crop(rows):
    """The rows of ink ('#') cut down to the ink's bounding box; [] without ink."""
    ys = [y for y, row in enumerate(rows) if "#" in row]
    if not ys:
        return []
    xs = [x for row in rows for x, c in enumerate(row) if c == "#"]
    return [row[min(xs):max(xs) + 1] for row in rows[ys[0]:ys[-1] + 1]]


def ink_on_screen(window, box):
    """The white ink in a box of the window, as rows of '#' and '.' (the text is drawn white on a
    picture dimmed to a third, so a grey level above 170 is text and nothing else)."""
    x, y, w, h = box
    pixels = window.pixels(x, y, w, h)
    rows = []
    for r in range(h):
        row = []
        for c in range(w):
            i = 3 * (r * w + c)
            grey = (pixels[i] * 11 + pixels[i + 1] * 16 + pixels[i + 2] * 5) // 32
            row.append("#" if grey > 170 else ".")
        rows.append("".join(row))
    return crop(rows)


def drawn_texts(display_env, times):
    """{time: ink rows} of the stale text for each time, as kelview draws it on this display."""
    env = dict(display_env, QT_QPA_PLATFORM="xcb")
    out = subprocess.run([os.environ["KV_STALE_TEXT_INK"]] + [str(t) for t in times], env=env,
                         capture_output=True, text=True, timeout=60).stdout
    texts = {}
    for block in out.split("\n\n"):
        lines = block.strip("\n").split("\n")
        if len(lines) > 1:
            texts[int(lines[0])] = lines[1:]
    return texts


def inked(rows):
    return {(x, y) for y, row in enumerate(rows) for x, c in enumerate(row) if c == "#"}


def near(points, x, y):
    return any((x + dx, y + dy) in points for dx in (-1, 0, 1) for dy in (-1, 0, 1))


def strays(a, b):
    """The ink pixels of two pictures, cropped to their ink, with no ink of the other within a
    pixel. A text drawn at another fraction of a pixel shades its edges differently, never a stroke
    away; another letter or digit leaves a stroke or more astray."""
    ink_a, ink_b = inked(a), inked(b)
    return sum(not near(ink_b, x, y) for x, y in ink_a) + sum(not near(ink_a, x, y) for x, y in ink_b)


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
    stopped = int(time.time())
    wait_for("the pane dimmed, no longer looking live",
             lambda: brightness(main, ST_PICTURE_1011) < 0.6 * live, 30)
    expect(viewer.alive(), "kelview ended when kelvane stopped")

    j.step("the pane reads \"No picture since\" the time of its last picture")
    # The last picture came in the seconds before kelvane stopped; the text of one of those
    # seconds, drawn as kelview draws it, must be the text on the pane.
    texts = drawn_texts(j.display.env, range(stopped - 20, stopped + 2))
    expect(texts, "the stale text could not be drawn for comparison")
    on_pane = wait_for("text on the dimmed pane", lambda: ink_on_screen(main, ST_PICTURE_1011), 10)
    scores = {t: strays(on_pane, ink) for t, ink in texts.items()}
    best = min(scores, key=scores.get)
    with open(os.path.join(j.out, "stale_text.txt"), "w") as f:
        f.write("on the pane:\n%s\n\ndrawn:\n%s\n" % ("\n".join(on_pane), "\n".join(texts[best])))
    print("best match: %s, %d stray pixels" % (time.strftime("%H:%M:%S", time.localtime(best)), scores[best]),
          flush=True)
    expect(scores[best] <= 4, "the pane does not read \"No picture since\" a recent time (best %d)" % scores[best])
