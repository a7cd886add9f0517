"""Runs the real kelvane on an X display of its own and drives it with real input events.

Each journey stages a fresh program folder, starts Xvfb (-displayfd, so parallel runs never meet),
starts the staged binary there and presses its controls with xdotool through the running event
loop. Nothing waits a fixed time: every step waits for what a person would see, with a generous
limit. When a journey fails, a screenshot, the program's stderr and its log stay in the journey's
output folder, and their place is printed.
"""
import argparse
import ctypes
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import time
import traceback

import controls
import evidence

SCREEN = (1280, 1024)
MAIN_TITLE = "Quarvel Pendravel 10.1"


class JourneyFailed(AssertionError):
    pass


def _die_with_harness():
    """Child processes end with the harness, even when it is killed (a test time-out)."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def wait_for(what, check, limit=30.0, every=0.05):
    """Polls `check` until it returns something true and returns that; fails after `limit` s."""
    end = time.monotonic() + limit
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise JourneyFailed("waited %.0f s for: %s" % (limit, what))
        time.sleep(every)


def expect(condition, message):
    if not condition:
        raise JourneyFailed(message)


class Display:
    """An Xvfb of our own; on request a desktop on it (a window manager with a system tray)."""

    def __init__(self, out, screen=SCREEN):
        self.out = out
        self.screen = screen
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % screen, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), preexec_fn=_die_with_harness, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(out, "xvfb.txt"), "w"))
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as f:
            while not number.endswith(b"\n"):
                c = f.read(1)
                if not c:
                    raise JourneyFailed("Xvfb did not start (see %s/xvfb.txt)" % out)
                number += c
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.wm = None

    def start_desktop(self):
        """A window manager with a panel that holds a task list and a system tray, as on a desktop."""
        config = os.path.join(self.out, "jwmrc")
        with open(config, "w") as f:
            f.write('<?xml version="1.0"?>\n<JWM>\n  <Tray x="0" y="-1" height="32" autohide="off">'
                    '<TaskList/><Dock/></Tray>\n</JWM>\n')
        self.wm = subprocess.Popen(["jwm", "-f", config], env=self.env, preexec_fn=_die_with_harness,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=open(os.path.join(self.out, "jwm.txt"), "w"))
        self.tray = wait_for("the system tray on the panel", self._find_tray, 20)

    def start_openbox(self):
        """Another window manager (no panel), to tell our windows' faults from one manager's ways."""
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(self.env, HOME=self.out),
                                   preexec_fn=_die_with_harness, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=open(os.path.join(self.out, "openbox.txt"), "w"))
        wait_for("openbox to manage the screen", lambda: "window id" in self.prop(self.root(),
                                                                                  "_NET_SUPPORTING_WM_CHECK"), 20)

    def _find_tray(self):
        for wid in self.tree(self.root()):
            if "=" in self.prop(wid, "_NET_SYSTEM_TRAY_ORIENTATION"):
                return wid
        return None

    def root(self):
        out = subprocess.run(["xwininfo", "-root"], env=self.env, capture_output=True, text=True).stdout
        return int(re.search(r"Window id: (0x[0-9a-f]+)", out).group(1), 16)

    def tree(self, wid, children_only=False):
        """Ids of the windows below `wid` (only its children when asked)."""
        out = subprocess.run(["xwininfo", "-children" if children_only else "-tree", "-id", str(wid)], env=self.env,
                             capture_output=True, text=True).stdout
        return [int(m, 16) for m in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M)]

    def prop(self, wid, name):
        return subprocess.run(["xprop", "-id", str(wid), name], env=self.env, capture_output=True,
                              text=True).stdout.strip()

    def tray_icons(self, window_class):
        """Icons of programs of `window_class` docked in the system tray."""
        return [Window(self, w, "tray icon") for w in self.tree(self.tray, children_only=True)
                if '"%s"' % window_class in self.prop(w, "WM_CLASS")]

    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool", *[str(a) for a in args]], env=self.env, capture_output=True, text=True)
        if check and r.returncode != 0:
            raise JourneyFailed("xdotool %s: %s" % (" ".join(map(str, args)), r.stderr.strip()))
        return r.stdout

    def visible_windows(self, title):
        """Ids of viewable windows whose title is exactly `title`."""
        out = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % re.escape(title), check=False)
        return [int(w) for w in out.split()]

    def window(self, title, limit=30.0):
        """The viewable window titled `title`, once there is exactly one."""
        ids = wait_for("a window titled %r" % title, lambda: (lambda w: w if len(w) == 1 else None)(
            self.visible_windows(title)), limit)
        return Window(self, ids[0], title)

    def popup(self, action, limit=30.0):
        """Runs `action` and returns the untitled window (a popup menu) that it brings up."""
        def kelvane_windows():
            return set(self.xdotool("search", "--onlyvisible", "--class", "^kelvane$", check=False).split())
        before = kelvane_windows()
        action()
        new = wait_for("a popup window", lambda: list(kelvane_windows() - before), limit)
        expect(len(new) == 1, "one popup expected, %d windows came up" % len(new))
        return Window(self, int(new[0]), "")

    def answer(self, title):
        """Presses Return in the one box titled `title`, as a person answers it, and waits for it to go."""
        box = self.window(title)
        self.xdotool("windowfocus", "--sync", box.id)
        self.key("Return")
        self.gone(title)

    def gone(self, title, limit=30.0):
        wait_for("no window titled %r on the screen" % title, lambda: not self.visible_windows(title), limit)

    def grab(self, x, y, w, h):
        """The screen's pixels in a rectangle, rows of RGB bytes."""
        r = subprocess.run(
            ["ffmpeg", "-loglevel", "error", "-f", "x11grab", "-draw_mouse", "0", "-video_size", "%dx%d" % (w, h),
             "-i", "%s+%d,%d" % (self.name, x, y), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24",
             "pipe:1"], capture_output=True)
        if r.returncode != 0 or len(r.stdout) != w * h * 3:
            raise JourneyFailed("cannot read the screen: %s" % r.stderr.decode(errors="replace").strip())
        return r.stdout

    def screenshot(self, path):
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size", "%dx%d" % self.screen,
                        "-i", self.name, "-frames:v", "1", path], capture_output=True)
        return os.path.exists(path)

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", "20", text)

    def stop(self):
        for p in (self.wm, self.xvfb):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()


class Window:
    def __init__(self, display, wid, title):
        self.display = display
        self.id = wid
        self.title = title

    def geometry(self):
        """(x, y, width, height) on the screen."""
        out = self.display.xdotool("getwindowgeometry", "--shell", self.id)
        v = dict(line.split("=", 1) for line in out.split())
        return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])

    def size(self):
        return self.geometry()[2:]

    def popup(self):
        """Whether the window is one the window manager leaves alone (a popup menu)."""
        out = subprocess.run(["xwininfo", "-id", str(self.id)], env=self.display.env, capture_output=True,
                             text=True).stdout
        return "Override Redirect State: yes" in out

    def viewable(self):
        """Whether this window of kelvane is on the screen (mapped, not iconified or hidden)."""
        out = self.display.xdotool("search", "--onlyvisible", "--class", "^kelvane$", check=False)
        return str(self.id) in out.split()

    def wm_state(self):
        """The window manager's word for the window: "Normal", "Iconic", or "" when it has none."""
        m = re.search(r"window state: (\w+)", self.display.prop(self.id, "WM_STATE"))
        return m.group(1) if m else ""

    def click(self, x, y, limit=20.0):
        """Moves the pointer to (x, y) inside the window and clicks the left button, once the
        window is the one under the pointer there (a dialog over it would take the click)."""
        def on_top():
            self.display.xdotool("mousemove", "--window", self.id, x, y)
            out = self.display.xdotool("getmouselocation", "--shell")
            under = int(dict(line.split("=", 1) for line in out.split())["WINDOW"])
            # Under a window manager the pointer may report a frame or panel around the window, and
            # no window over a popup menu (which the manager does not manage).
            if under == 0 and self.display.wm and self.popup():
                return True
            return under == self.id or self.id in self.display.tree(under)
        wait_for("%r to be on top at (%d, %d)" % (self.title, x, y), on_top, limit, 0.1)
        self.display.xdotool("click", "1")

    def pixels(self, x, y, w, h):
        """The window's pixels in a rectangle of its own coordinates."""
        wx, wy, _, _ = self.geometry()
        return self.display.grab(wx + x, wy + y, w, h)

    def park_pointer(self):
        """Moves the pointer off the window so that no control shows its hover look."""
        self.display.xdotool("mousemove", self.display.screen[0] - 1, self.display.screen[1] - 1)


def stage_program_folder(bin_dir, prog):
    """A fresh program folder with the data installed beside the programs, and no settings."""
    os.makedirs(prog)
    for name in os.listdir(bin_dir):
        path = os.path.join(bin_dir, name)
        if os.path.isfile(path) and name.endswith(".dat") and name != "SysData.dat":
            shutil.copy(path, prog)
        elif os.path.isdir(path) and name == "sysdata":
            shutil.copytree(path, os.path.join(prog, name))


class Kelvane:
    """One run of the staged kelvane on the journey's display."""

    def __init__(self, journey, cameras, answer="ok", env=None, nofile=None):
        self.journey = journey
        env = dict(journey.display.env, QT_QPA_PLATFORM="xcb", KELVANE_PROGRAM_DIR=journey.prog,
                   XDG_RUNTIME_DIR=journey.runtime, KELVANE_TEST_CAMERAS=str(cameras), KELVANE_AUTO_ANSWER=answer,
                   **(env or {}))
        if answer is None:  # message boxes are real windows, answered by the journey
            env.pop("KELVANE_AUTO_ANSWER")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)  # the tray is the X11 one of the display
        journey.runs += 1
        self.stderr_path = os.path.join(journey.out, "kelvane-%d.stderr.txt" % journey.runs)
        def prepare():
            _die_with_harness()
            if nofile:  # the soft descriptor limit a session gives it
                resource.setrlimit(resource.RLIMIT_NOFILE, (nofile, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))

        self.proc = subprocess.Popen([os.path.join(journey.bin_dir, "kelvane")], env=env, cwd=journey.out,
                                     preexec_fn=prepare, stdin=subprocess.DEVNULL,
                                     stdout=open(self.stderr_path, "w"), stderr=subprocess.STDOUT)
        journey.programs.append(self)

    def alive(self):
        return self.proc.poll() is None

    def open_files_limit(self):
        """The running program's soft limit on open descriptors."""
        with open("/proc/%d/limits" % self.proc.pid) as f:
            return int(next(line for line in f if line.startswith("Max open files")).split()[3])

    def expect_alive(self, when):
        expect(self.alive(), "kelvane ended (status %s) %s" % (self.proc.poll(), when))

    def wait_exit(self, limit=60.0):
        wait_for("kelvane to end", lambda: not self.alive(), limit)
        return self.proc.returncode

    def stderr(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()

    def message_boxes(self):
        """Each box shown so far as "[<icon>: <buttons>] <title>: <text>"."""
        return [line[len("messagebox: "):] for line in self.stderr().splitlines() if line.startswith("messagebox: ")]

    def wait_message_box(self, text, kind, limit=30.0):
        """Waits for a box holding `text` with the icon and buttons `kind`, e.g. "[question: ok cancel]":
        a box a person could not answer as the journey does is a fault, not a pass."""
        return wait_for("the message box %s %r" % (kind, text),
                        lambda: any(m.startswith(kind + " ") and text in m for m in self.message_boxes()), limit)

    def main_window(self, limit=60.0):
        return self.journey.display.window(MAIN_TITLE, limit)

    def add_all_cameras(self):
        """On a first start: adds every camera from the Welcome window and waits for a camera
        picture in the single view. The main window and the picture's rectangle in it."""
        display = self.journey.display
        display.window("Welcome", 60).click(*controls.WELCOME_ADD_ALL_1091)
        self.wait_message_box("have been added to the camera manager.", "[information: ok]")
        display.gone("Welcome")
        main = self.main_window()
        pane = controls.inside(controls.ST["picture 1017"], controls.ST_VIEW)
        wait_for("a camera picture in the view", lambda: evidence.rgb_stats(main.pixels(*pane))[0] > 0.5, 30)
        return main, pane

    def remote_settings(self, main, port=None):
        """Opens "Remote Video Monitoring Setting" from the view's system menu, typing `port` into its
        port box when given; its window."""
        display = self.journey.display
        menu = display.popup(lambda: main.click(*controls.st("system menu 1073")))
        menu.click(*controls.menu_item(menu.size(), "Remote Video Monitor Setting"))
        dialog = display.window("Remote Video Monitoring Setting")
        if port is not None:
            dialog.click(*controls.REMOTE_PORT_1883)
            display.key("ctrl+a")
            display.type_text(str(port))
        return dialog

    def kill(self):
        if self.alive():
            self.proc.kill()
            self.proc.wait()


class Journey:
    """The context of one journey: its output folder, program folder, display and programs.

    Usage:  with Journey("name") as j:  run = j.kelvane(cameras=4) ...
    A journey with `desktop` runs under a window manager with a system tray; the others have the
    bare display, where every window stays where the program puts it.
    """

    def __init__(self, name, desktop=False):
        parser = argparse.ArgumentParser()
        parser.add_argument("--bin", required=True, help="the staged program folder of the build")
        parser.add_argument("--out", required=True, help="this journey's output folder")
        args = parser.parse_args()
        self.name = name
        self.bin_dir = os.path.abspath(args.bin)
        self.out = os.path.abspath(args.out)
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        self.prog = os.path.join(self.out, "prog")
        self.runtime = os.path.join(self.out, "run")
        stage_program_folder(self.bin_dir, self.prog)
        os.makedirs(self.runtime, mode=0o700)
        self.desktop = desktop
        self.programs = []
        self.runs = 0
        self.steps = 0
        self.display = None

    def __enter__(self):
        self.started = time.monotonic()
        self.display = Display(self.out)
        if self.desktop:
            self.display.start_desktop()
        return self

    def new_desktop(self, screen, wm):
        """Ends the programs and the display, and starts a display of `screen` pixels under `wm` ("jwm",
        with its panel and tray, or "openbox") with a fresh program folder."""
        for p in self.programs:
            p.kill()
        self.programs = []
        self.display.stop()
        self.fresh_program_folder()
        self.display = Display(self.out, screen)
        if wm == "jwm":
            self.display.start_desktop()
        else:
            self.display.start_openbox()

    def fresh_program_folder(self):
        """The program folder as installed again, for a run that starts as a new user's first."""
        shutil.rmtree(self.prog)
        stage_program_folder(self.bin_dir, self.prog)

    def kelvane(self, cameras, answer="ok", env=None, nofile=None):
        """Starts kelvane with `cameras` test cameras; `env` adds to its environment; `nofile` is its
        soft descriptor limit at start. With `answer` None its message boxes are windows on the display."""
        return Kelvane(self, cameras, answer, env, nofile)

    def step(self, text):
        """Reports the step about to be taken; with JOURNEY_SCREENSHOTS set, saves the screen as it was."""
        print("[%6.1f s] %s" % (time.monotonic() - self.started, text), flush=True)
        self.steps += 1
        if os.environ.get("JOURNEY_SCREENSHOTS"):
            self.display.screenshot(os.path.join(self.out, "step-%02d.png" % self.steps))

    def __exit__(self, kind, value, tb):
        failed = kind is not None
        try:
            if failed:
                self._report_failure(kind, value, tb)
        finally:
            for p in self.programs:
                p.kill()
            if self.display:
                self.display.stop()
        if not failed:
            print("journey %s passed in %.1f s" % (self.name, time.monotonic() - self.started))
        sys.exit(1 if failed else 0)

    def _report_failure(self, kind, value, tb):
        traceback.print_exception(kind, value, tb, file=sys.stdout)
        self.display.screenshot(os.path.join(self.out, "screenshot.png"))
        print("journey %s FAILED after %.1f s; screenshot.png, the program's stderr and prog/log/ are in %s" %
              (self.name, time.monotonic() - self.started, self.out))
        for p in self.programs:
            print("--- %s (last lines)" % p.stderr_path)
            print("\n".join(p.stderr().splitlines()[-30:]))
        log = os.path.join(self.prog, "log")
        if os.path.isdir(log):
            print("--- log folder %s: %s" % (log, ", ".join(sorted(os.listdir(log)))))
