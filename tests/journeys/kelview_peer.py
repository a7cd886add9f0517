"""kelview against a running kelvane: the staged kelview on the journey's display, and the steps
that get a kelvane camera published and a kelview pointed at it, as a new user takes them."""
import os
import subprocess

import controls
import evidence
from harness import Window, _die_with_harness, expect, stage_program_folder, wait_for

TITLE = "Lookwright Remote Client"
SETTINGS_OK_1 = (410, 460)
# The basic page sits at (21, 85) of the settings dialog.
ADDRESS_2018 = [(21 + 200 + 45 * i + 18, 85 + 132 + 11) for i in range(4)]
PORT_1089 = (21 + 470 + 40, 85 + 132 + 11)
RATE_1101 = (21 + 290 + 20, 85 + 226 + 11)
ST_PICTURE_1011 = controls.inside((55, 44, 485, 310), controls.ST_VIEW)
VIEWER_MENU = [" Connect", " Setting", " File Manager", " Help", " Exit"]


class Kelview:
    """One run of the staged kelview on the journey's display, with a program folder of its own."""

    def __init__(self, journey, env=None, answer="ok"):
        self.journey = journey
        self.prog = os.path.join(journey.out, "prog-kelview")
        stage_program_folder(journey.bin_dir, self.prog)
        env = dict(journey.display.env, QT_QPA_PLATFORM="xcb", KELVIEW_PROGRAM_DIR=self.prog,
                   XDG_RUNTIME_DIR=journey.runtime, KELVANE_AUTO_ANSWER=answer, **(env or {}))
        if answer is None:  # message boxes are real windows, answered by the journey
            env.pop("KELVANE_AUTO_ANSWER")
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


def publish_camera(j, port):
    """kelvane with one camera, publishing it on `port`; returns the run and its main window."""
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
    return run, station


def start_pointed_at(j, port, answer="ok"):
    """kelview, set in its settings dialog to watch 127.0.0.1:`port` at 5 pictures a second;
    returns it and its main window. With `answer` None its message boxes are windows on the display."""
    viewer = Kelview(j, answer=answer)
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
    return viewer, main
