#!/usr/bin/env python3
"""A camera alerting by e-mail while the mail server is down: every alert's mail fails, yet one
"Failed to connect with the SMTP server" box stands at a time, the failures meanwhile go to the log,
and the main window goes on answering clicks while the box stands; once closed, the box does not come
back while the server stays down. Message boxes are real windows here, counted by title."""
import socket

import controls
import evidence
from controls import START_ALERT_1012
from harness import Journey, expect, wait_for
from mail_page import mail_motion_alerts

HUB_BOX = "Quarvel Lookwright Message"
FAILURE_BOX = "kelvane"
FAILED = "Alert service - Email delivery for the camera - Test Pattern 1 failed."


def closed_port():
    """A loopback port where nothing listens: each connection is refused at once."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


with Journey("mail_failure_box") as j:
    port = closed_port()
    run = j.kelvane(cameras=1, answer=None)
    j.display.window("Welcome", 60).click(*controls.WELCOME_ADD_ALL_1091)
    j.display.answer(HUB_BOX)
    j.display.gone("Welcome")
    main = run.main_window()

    j.step("the camera mails its motion alerts to a server that is down")
    mail_motion_alerts(j, main, port, "cam@example.test", "s3cret")

    j.step("alerts on: the first failure brings its box")
    main.click(*START_ALERT_1012)
    wait_for("the failure box", lambda: j.display.visible_windows(FAILURE_BOX), 60)

    j.step("while it stands, more mails fail: logged, no second box")
    most = [0]

    def three_failures_logged():
        most[0] = max(most[0], len(j.display.visible_windows(FAILURE_BOX)))
        return evidence.log_texts(j.prog).count(FAILED) >= 3

    wait_for("three failed mails in the log", three_failures_logged, 90, 0.2)
    expect(most[0] == 1, "%d failure boxes stood at once" % most[0])

    j.step("the main window answers clicks while the box stands")
    expect(j.display.visible_windows(FAILURE_BOX), "the failure box went by itself")
    menu = j.display.popup(lambda: main.click(*controls.st("system menu 1073")))
    j.display.key("Escape")
    wait_for("the menu to close", lambda: not menu.viewable(), 10)

    j.step("the box closed, the failures that follow go to the log alone")
    j.display.answer(FAILURE_BOX)
    wait_for("the failure box to close", lambda: not j.display.visible_windows(FAILURE_BOX), 10)
    closed_at = evidence.log_texts(j.prog).count(FAILED)
    most[0] = 0

    def two_more_failures_logged():
        most[0] = max(most[0], len(j.display.visible_windows(FAILURE_BOX)))
        return evidence.log_texts(j.prog).count(FAILED) >= closed_at + 2

    wait_for("two more failed mails in the log", two_more_failures_logged, 90, 0.2)
    expect(most[0] == 0, "the failure box came back while the server stayed down")

    j.step("ended by the session while mails still fail")
    run.proc.terminate()
    code = run.wait_exit(60)
    expect(code == 0, "kelvane ended with status %d" % code)
