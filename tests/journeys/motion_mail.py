#!/usr/bin/env python3
"""An e-mail alert on motion set up in the camera settings dialog: the mail page filled in for the local
mail server, the motion's e-mail box checked on the Fire tab, OK; once the camera's alerts start, a mail
with the camera's picture reaches the server."""
import email
import email.policy
import os
import subprocess

import controls
import evidence
from controls import START_ALERT_1012
from harness import Journey, _die_with_harness, expect, wait_for
from mail_page import mail_motion_alerts

USER, PASSWORD = "cam@example.test", "s3cret pass"


def start_mail_server(spool):
    peer = subprocess.Popen(["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "..", "peers", "smtp_peer.py"),
                             "--spool", spool, "--user", USER, "--password", PASSWORD],
                            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True, preexec_fn=_die_with_harness)
    line = peer.stdout.readline()
    expect(line.startswith("PORT "), "the mail server did not start: %r" % line)
    return peer, int(line.split()[1])


with Journey("motion_mail") as j:
    spool = os.path.join(j.out, "spool")
    os.makedirs(spool)
    peer, port = start_mail_server(spool)
    try:
        run = j.kelvane(cameras=1)
        j.display.window("Welcome", 60).click(*controls.WELCOME_ADD_ALL_1091)
        run.wait_message_box("have been added to the camera manager.", "[information: ok]")
        j.display.gone("Welcome")
        main = run.main_window()

        mail_motion_alerts(j, main, port, USER, PASSWORD)
        values = evidence.settings(j.prog)
        expect(values.get("m_cameras[0].m_bMotionEmail") == 1, "the motion e-mail was not saved")
        expect(values.get("m_cameras[0].m_alertType.m_nAuthType") == 3, "the login was not saved as Plain")

        j.step("the camera's alerts started: a mail with its picture arrives")
        main.click(*START_ALERT_1012)
        eml = wait_for("a mail at the server", lambda: evidence.files(spool, "*.eml"), 90)[0]
        with open(eml, "rb") as f:
            msg = email.message_from_binary_file(f, policy=email.policy.default)
        pictures = [p for p in msg.iter_attachments() if (p.get_filename() or "").lower().endswith(".jpg")]
        expect(pictures, "the mail carries no picture: %r" % [p.get_filename() for p in msg.iter_attachments()])
        picture = os.path.join(j.out, "attached.jpg")
        with open(picture, "wb") as f:
            f.write(pictures[0].get_content())
        expect(evidence.decode_picture(picture), "the attached picture does not decode")

        main.click(*controls.st("exit 1074"))
        code = run.wait_exit(60)
        expect(code == 0, "kelvane ended with status %d" % code)
    finally:
        peer.terminate()
        peer.wait()
