#!/usr/bin/env python3
"""kelview against a running kelvane, as a new user: kelvane publishes its camera on a free port;
kelview, pointed at it in its settings dialog, connects, shows the camera in the 4-camera layout,
records five seconds and snaps a picture from that pane, opens the file manager and exits. The
recording plays in ffprobe and the snapshot is the camera's JPEG."""
import os
import subprocess
import time

import controls
import evidence
from harness import JourneyFailed, Journey, Window, _die_with_harness, expect, stage_program_folder, wait_for

TITLE = "Lookwright Remote Client"
SETTINGS_OK_1 = (410, 460)
# The basic page sits at (21, 85) of the settings dialog.
ADDRESS_2018 = [(21 + 200 + 45 * i + 18, 85 + 132 + 11) for i in range(4)]
PORT_1089 = (21 + 470 + 40, 85 + 132 + 11)
RATE_1101 = (21 + 290 + 20, 85 + 226 + 11)
# "Select the view mode": layout button at position p (from 1) at (20, 83 + 33 (p - 1)), 239 x 33.
CHOOSER_4_AT_800 = controls.centre((20, 83 + 33 * 8, 239, 33))
CHOOSER_CLOSE_2251 = controls.centre((100, 570, 76, 24))
# The multi-camera view of "mult800-4" sits at (26, 0).
MULTI = (26, 0)
MULTI_MENU_1951 = controls.centre((45, 553, 48, 16), MULTI)
MULTI_EXIT_1943 = controls.centre((473, 8, 78, 19), MULTI)
PANE0_RECORD_51476 = controls.centre((344, 48, 33, 27), MULTI)
PANE0_SNAPSHOT_1927 = controls.centre((344, 132, 33, 27), MULTI)
PANE0_CELL_1952 = controls.inside((20, 39, 322, 246), MULTI)
ST_PICTURE_1011 = controls.inside((55, 44, 485, 310), controls.ST_VIEW)
FILE_MANAGER_CLOSE_1970 = controls.centre((341, 481, 75, 25))
VIEWER_MENU = [" Connect", " Setting", " File Manager", " Help", " Exit"]


class Kelview:
    """One run of the staged kelview on the journey's display, with a program folder of its own."""

    def __init__(self, journey):
        self.journey = journey
        self.prog = os.path.join(journey.out, "prog-kelview")
        stage_program_folder(journey.bin_dir, self.prog)
        env = dict(journey.display.env, QT_QPA_PLATFORM="xcb", KELVIEW_PROGRAM_DIR=self.prog,
                   XDG_RUNTIME_DIR=journey.runtime, KELVANE_AUTO_ANSWER="ok")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.stderr_path = os.path.join(journey.out, "kelview.stderr.txt")
        self.proc = subprocess.Popen([os.path.join(journey.bin_dir, "kelview")], env=env, cwd=journey.out,
                                     preexec_fn=_die_with_harness, stdin=subprocess.DEVNULL,
                                     stdout=open(self.stderr_path, "w"), stderr=subprocess.STDOUT)
        journey.programs.append(self)

    def alive(self):
        return self.proc.poll() is None

    def wait_exit(self, limit=60.0):
        wait_for("kelview to end", lambda: not self.alive(), limit)
        return self.proc.returncode

    def stderr(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()

    def kill(self):
        if self.alive():
            self.proc.kill()
            self.proc.wait()

    def windows(self):
        out = self.journey.display.xdotool("search", "--onlyvisible", "--class", "^kelview$", check=False)
        return set(int(w) for w in out.split())

    def new_window(self, action, what, limit=30.0):
        """Runs `action` and returns the one window of kelview that it brings up."""
        before = self.windows()
        action()
        new = wait_for(what, lambda: list(self.windows() - before), limit)
        expect(len(new) == 1, "one %s expected, %d windows came up" % (what, len(new)))
        return Window(self.journey.display, new[0], what)

    def menu(self, main, button, item):
        menu = self.new_window(lambda: main.click(*button), "the system menu")
        width, height = menu.size()
        item_height = (height - 2) / len(VIEWER_MENU)
        menu.click(width // 2, int(1 + item_height * (VIEWER_MENU.index(item) + 0.5)))


def shows_picture(window, box):
    return evidence.rgb_stats(window.pixels(*box))[1] > 50


with Journey("viewer_connect") as j:
    port = evidence.free_port()

    j.step("kelvane publishes its camera on port %d" % port)
    run = j.kelvane(cameras=1)
    j.display.window("Welcome", 60).click(*controls.WELCOME_ADD_ALL_1091)
    run.wait_message_box("have been added to the camera manager.", "[information: ok]")
    j.display.gone("Welcome")
    station = run.main_window()
    menu = j.display.popup(lambda: station.click(*controls.st("system menu 1073")))
    menu.click(*controls.menu_item(menu.size(), "Remote Video Monitor Setting"))
    remote = j.display.window("Remote Video Monitoring Setting")
    remote.click(*controls.REMOTE_PORT_1883)
    j.display.key("ctrl+a")
    j.display.type_text(str(port))
    remote.click(*controls.REMOTE_OK_1)
    j.display.gone("Remote Video Monitoring Setting")
    wait_for("a camera picture in kelvane's view",
             lambda: evidence.rgb_stats(station.pixels(*controls.inside(controls.ST["picture 1017"],
                                                                         controls.ST_VIEW)))[0] > 0.5, 30)
    station.click(*controls.st("start monitor 1013"))
    wait_for("kelvane's web server on port %d" % port, lambda: evidence.port_open(port), 20)

    j.step("kelview starts and is pointed at kelvane in its settings dialog")
    viewer = Kelview(j)
    main = j.display.window(TITLE, 60)
    settings = viewer.new_window(lambda: viewer.menu(main, controls.st("system menu 1073"), " Setting"),
                                 "the settings dialog")
    for field, text in zip(ADDRESS_2018, ["127", "0", "0", "1"]):
        settings.click(*field)
        j.display.key("ctrl+a")
        j.display.type_text(text)
    settings.click(*PORT_1089)
    j.display.key("ctrl+a")
    j.display.type_text(str(port))
    settings.click(*RATE_1101)
    for _ in range(4):
        j.display.key("Down")
    settings.click(*SETTINGS_OK_1)
    wait_for("the settings dialog to close", lambda: settings.id not in viewer.windows(), 20)

    j.step("Connect: kelvane's camera in kelview's view")
    viewer.menu(main, controls.st("system menu 1073"), " Connect")
    wait_for("the camera's picture in kelview", lambda: shows_picture(main, ST_PICTURE_1011), 30)

    j.step("the 4-camera layout from the view-mode chooser")
    chooser = viewer.new_window(lambda: main.click(*controls.st("view mode 1078")), "the view-mode chooser")
    chooser.click(*CHOOSER_4_AT_800)
    wait_for("the 800 x 600 window", lambda: main.size() == (800, 600), 20)
    chooser.click(*CHOOSER_CLOSE_2251)
    wait_for("the chooser to close", lambda: chooser.id not in viewer.windows(), 20)
    expect(viewer.alive(), "kelview ended after the layout switch")
    wait_for("the camera's picture in the first pane", lambda: shows_picture(main, PANE0_CELL_1952), 30)

    j.step("record five seconds and snap the first pane")
    videos = os.path.join(viewer.prog, "video_output")
    snapshots = os.path.join(viewer.prog, "snapshot_output")
    main.click(*PANE0_RECORD_51476)
    wait_for("a recording file", lambda: evidence.files(videos, "*.avi"), 10)
    time.sleep(5)  # the length of the recording asked for
    main.click(*PANE0_SNAPSHOT_1927)
    wait_for("a snapshot file", lambda: evidence.files(snapshots, "*.jpg"), 20)
    main.click(*PANE0_RECORD_51476)  # the stop button lies where the record button was
    video = evidence.files(videos, "*.avi")[0]
    wait_for("the recording to be closed", lambda: "error" not in evidence.probe_video(video), 20)
    probe = evidence.probe_video(video)
    expect((probe.get("width"), probe.get("height")) == (320, 240), "the recording is %r" % probe)
    expect(int(probe.get("nb_read_frames", 0)) >= 10, "the recording holds %s frames" % probe.get("nb_read_frames"))
    snapshot = evidence.files(snapshots, "*.jpg")[0]
    expect(evidence.decode_picture(snapshot) is not None, "the snapshot %s is no picture" % snapshot)

    j.step("the file manager")
    viewer.menu(main, MULTI_MENU_1951, " File Manager")
    files = j.display.window("File Manager", 20)
    files.click(*FILE_MANAGER_CLOSE_1970)
    j.display.gone("File Manager")

    j.step("exit")
    main.click(*MULTI_EXIT_1943)
    code = viewer.wait_exit(60)
    expect(code == 0, "kelview ended with status %d" % code)
