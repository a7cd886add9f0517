#!/usr/bin/env python3
"""A session ends (SIGTERM) while a program asks something, as when a person asked to leave and
walked away: kelvane and kelview each close their exit question, finish the recording, save their
settings and end at once, and say which question held the exit. Then kelvane, left with an alert
mail stuck on a server that does not answer, takes its window off the screen before it waits for
the mail. Message boxes are real windows here."""
import os
import signal
import socket
import threading
import time

import controls
import evidence
from controls import START_ALERT_1012
from harness import Journey, expect, wait_for
from kelview_peer import ST_PICTURE_1011, publish_camera, shows_picture, start_pointed_at
from mail_page import mail_motion_alerts

HUB_BOX = "Quarvel Lookwright Message"
QUESTION = "If you exits,the video record job will be stopped,do you want to exit?"
KELVIEW_RECORD_1010 = controls.centre((85, 407, 35, 25), controls.ST_VIEW)


def recording(folder):
    """Waits for a recording of a second or more in `folder`; its path."""
    return wait_for("an AVI of a second or more", lambda: [p for p in evidence.files(folder, "*.avi")
                                                           if os.path.getsize(p) > 100000], 30)[0]


def signalled_at_question(j, run, title, name):
    """SIGTERM while the question titled `title` stands; the time of the signal. Ends with the program."""
    j.display.window(title)
    signalled = time.time()
    run.proc.send_signal(signal.SIGTERM)
    code = run.wait_exit(60)
    print("%s ended %.1f s after SIGTERM, status %d" % (name, time.time() - signalled, code), flush=True)
    expect(code == 0, "%s ended with status %d after SIGTERM" % (name, code))
    return signalled


def expect_finished_and_saved(video, prog, signalled):
    probe = evidence.probe_video(video)
    expect("error" not in probe and int(probe.get("nb_read_frames", 0)) > 0,
           "%s is not a finished AVI with frames: %r" % (video, probe))
    sysdata = os.path.join(prog, "SysData.dat")
    expect(os.path.exists(sysdata) and os.path.getmtime(sysdata) >= signalled - 1,
           "%s was not saved at the exit" % sysdata)


class SilentMailServer:
    """A mail server that takes connections and never says a word, as one that hangs does."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen()
        self.port = self.sock.getsockname()[1]
        self.clients = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            self.clients.append(self.sock.accept()[0])


with Journey("sigterm_at_a_question") as j:
    j.step("kelvane records; its exit question stands")
    run = j.kelvane(cameras=1, answer=None)
    j.display.window("Welcome", 60).click(*controls.WELCOME_ADD_ALL_1091)
    j.display.answer(HUB_BOX)
    j.display.gone("Welcome")
    main = run.main_window()
    main.click(*controls.st("start record 1010"))
    video = recording(os.path.join(j.prog, "video_output"))
    main.click(*controls.st("exit 1074"))
    signalled = signalled_at_question(j, run, "kelvane", "kelvane")
    expect_finished_and_saved(video, j.prog, signalled)
    texts = evidence.log_texts(j.prog)
    held = 'A message box held the exit: "kelvane: %s"; it is closed without an answer.' % QUESTION
    expect(held in texts, "the log does not name the question that held the exit: %r" % texts[-8:])
    expect(not any("did not end in time" in t for t in texts), "the exit ran out of its bound: %r" % texts[-8:])

    j.step("kelview records from kelvane; its exit question stands")
    j.fresh_program_folder()
    port = evidence.free_port()
    station, _ = publish_camera(j, port)
    viewer, view = start_pointed_at(j, port, answer=None)
    viewer.menu(view, controls.st("system menu 1073"), " Connect")
    wait_for("the camera's picture in kelview", lambda: shows_picture(view, ST_PICTURE_1011), 30)
    view.click(*KELVIEW_RECORD_1010)
    video = recording(os.path.join(viewer.prog, "video_output"))
    view.click(*controls.st("exit 1074"))
    signalled = signalled_at_question(j, viewer, "Quarvel Webcam Message", "kelview")
    expect_finished_and_saved(video, viewer.prog, signalled)
    held = 'kelview: A message box held the exit: "Quarvel Webcam Message: %s"' % QUESTION
    expect(held in viewer.stderr(), "kelview does not name the question that held the exit")
    station.proc.terminate()
    expect(station.wait_exit(60) == 0, "kelvane ended badly")

    j.step("kelvane with an alert mail stuck on a silent server: off the screen before it waits")
    j.fresh_program_folder()
    server = SilentMailServer()
    run = j.kelvane(cameras=1)
    main, _ = run.add_all_cameras()
    mail_motion_alerts(j, main, server.port, "cam@example.test", "s3cret")
    main.click(*START_ALERT_1012)
    wait_for("a mail on its way to the silent server", lambda: server.clients, 90)
    run.proc.send_signal(signal.SIGTERM)
    wait_for("the main window to leave the screen", lambda: not main.viewable() or not run.alive(), 30, 0.02)
    texts = evidence.log_texts(j.prog)
    expect(run.alive() and not any("dropped at exit" in t for t in texts),
           "the window stood on the screen until the exit gave up the mail: %r" % texts[-6:])
    expect(run.wait_exit(60) == 0, "kelvane ended badly")
