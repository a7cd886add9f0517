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
from controls import (AUTH_1303, EMAIL_TAB_1095, FIRE_TAB_1241, MOTION_EMAIL_1608, OK_1, PASSWORD_1302,
                      PORT_1300, RECIPIENT_1305, SENDER_1301, SERVER_1299, SETTINGS, START_ALERT_1012)
from harness import Journey, _die_with_harness, expect, wait_for

USER, PASSWORD = "cam@example.test", "s3cret pass"


def start_mail_server(spool):
    peer = subprocess.Popen(["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "..", "peers", "smtp_peer.py"),
                             "--spool", spool, "--user", USER, "--password", PASSWORD],
                            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True, preexec_fn=_die_with_harness)
    line = peer.stdout.readline()
    expect(line.startswith("PORT "), "the mail server did not start: %r" % line)
    return peer, int(line.split()[1])


def type_into(j, dialog, spot, text):
    dialog.click(*spot)
    j.display.key("ctrl+a")
    j.display.type_text(text)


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

        j.step("Camera Alert Type Setting from the system menu; the e-mail page filled in")
        menu = j.display.popup(lambda: main.click(*controls.st("system menu 1073")))
        menu.click(*controls.menu_item(menu.size(), "Camera Alert Type Setting"))
        dialog = j.display.window(SETTINGS)
        dialog.click(*EMAIL_TAB_1095)
        type_into(j, dialog, SERVER_1299, "127.0.0.1")
        type_into(j, dialog, PORT_1300, str(port))
        type_into(j, dialog, SENDER_1301, USER)
        type_into(j, dialog, PASSWORD_1302, PASSWORD)
        type_into(j, dialog, RECIPIENT_1305, "guard@example.test")
        dialog.click(*AUTH_1303)  # the list opens; its last item is "Plain"
        j.display.key("End")
        j.display.key("Return")

        j.step("the Fire tab: motion fires the e-mail too; OK")
        dialog.click(*FIRE_TAB_1241)
        dialog.click(*MOTION_EMAIL_1608)
        dialog.click(*OK_1)
        j.display.gone(SETTINGS)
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
