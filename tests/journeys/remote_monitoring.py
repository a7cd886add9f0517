#!/usr/bin/env python3
"""Remote monitoring switched off and on in its settings dialog, reached from the view's system
menu, without a restart in between: the view's Start-monitor button follows the switch, a started
camera is served (camera list and picture) on the port set in the dialog, and switching it off
closes the port and locks the button again, also against a delayed start set before."""
import os
import resource
import time

import controls
import evidence
from harness import Journey, expect, wait_for

SETTINGS = "Remote Video Monitoring Setting"


def start_monitor_look(main):
    main.park_pointer()
    return main.pixels(*controls.inside(controls.ST["start monitor 1013"], controls.ST_VIEW))


def exit_program(run, main):
    main.click(*controls.st("exit 1074"))
    code = run.wait_exit(60)
    expect(code == 0, "kelvane ended with status %d" % code)


with Journey("remote_monitoring") as j:
    port = evidence.free_port()
    run = j.kelvane(cameras=1)
    j.display.window("Welcome", 60).click(*controls.WELCOME_ADD_ALL_1091)
    run.wait_message_box("have been added to the camera manager.", "[information: ok]")
    j.display.gone("Welcome")
    main = run.main_window()

    j.step("first run: port %d and remote monitoring off in the settings dialog" % port)
    dialog = run.remote_settings(main, port)
    dialog.click(*controls.REMOTE_ENABLE_1887)
    dialog.click(*controls.REMOTE_OK_1)
    j.display.gone(SETTINGS)
    exit_program(run, main)
    saved = evidence.settings(j.prog)
    expect((saved["m_remoteMonitor.m_bEnabled"], saved["m_remoteMonitor.m_nPort"]) == (0, port),
           "SysData.dat holds enabled %d, port %d" % (saved["m_remoteMonitor.m_bEnabled"],
                                                      saved["m_remoteMonitor.m_nPort"]))

    j.step("second run, from a session whose soft descriptor limit is 1 024: remote monitoring starts switched off")
    run = j.kelvane(cameras=1, nofile=1024)
    j.display.window("Welcome", 60).click(*controls.WELCOME_CLOSE_2)
    j.display.gone("Welcome")
    main = run.main_window()
    pane = controls.inside(controls.ST["picture 1017"], controls.ST_VIEW)
    wait_for("a camera picture in the view", lambda: evidence.rgb_stats(main.pixels(*pane))[0] > 0.5, 30)
    locked = start_monitor_look(main)

    j.step("switching remote monitoring on in the dialog")
    dialog = run.remote_settings(main)
    dialog.click(*controls.REMOTE_ENABLE_1887)
    dialog.click(*controls.REMOTE_OK_1)
    j.display.gone(SETTINGS)
    unlocked = wait_for("the view's Start-monitor button to unlock",
                        lambda: (lambda look: look if look != locked else None)(start_monitor_look(main)), 10)

    j.step("Start-monitor")
    main.click(*controls.st("start monitor 1013"))
    wait_for("the web server on port %d" % port, lambda: evidence.port_open(port), 20)
    # Raised toward the hard limit at start, so the web server has room for as many clients as it serves.
    hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    expect(run.open_files_limit() == min(hard, 8192),
           "kelvane runs with a soft descriptor limit of %d (hard %d)" % (run.open_files_limit(), hard))
    listing = evidence.http_get(port, "/clientlist?camera")
    expect(listing == b"no=1?1=camera1.jpg", "the camera list reads %r" % listing)
    picture = os.path.join(j.out, "camera1.jpg")

    def served_picture():
        with open(picture, "wb") as f:
            f.write(evidence.http_body(evidence.http_get(port, "/client?img=camera1.jpg")))
        return evidence.decode_picture(picture)

    size = wait_for("a picture that decodes from /client?img=camera1.jpg", served_picture, 20)
    j.step("served picture %dx%d; Stop-monitor" % size)
    main.click(*controls.st("stop monitor 1015"))
    wait_for("port %d to close" % port, lambda: not evidence.port_open(port), 20)

    j.step("Start-monitor in 10 s, then switching remote monitoring off in the dialog before it")
    main.click(*controls.st("monitor in 10 s 1095"))
    delayed = time.monotonic()
    wait_for("the countdown in place of the Start-monitor button", lambda: start_monitor_look(main) != unlocked, 10)
    dialog = run.remote_settings(main)
    dialog.click(*controls.REMOTE_ENABLE_1887)
    dialog.click(*controls.REMOTE_OK_1)
    j.display.gone(SETTINGS)
    # On a machine too busy to get through the dialog within the ten seconds, the delayed start came
    # first, rightly: then it started the server once more before the switch-off.
    in_time = time.monotonic() - delayed < 9
    if not in_time:
        j.step("the dialog took over 9 s: the delayed start may have come before the switch-off")
    expect(not evidence.port_open(port), "the switched-off server answers on port %d" % port)
    # The countdown covers the button until its ten seconds are over; then the button shows again, locked.
    wait_for("the delayed start to end and the Start-monitor button to be locked",
             lambda: time.monotonic() - delayed > 11 and start_monitor_look(main) == locked, 30)
    expect(not evidence.port_open(port), "the delayed start opened port %d of the switched-off server" % port)

    j.step("pressing the locked Start-monitor button, then a snapshot to know it was handled")
    main.click(*controls.st("start monitor 1013"))
    main.click(*controls.st("snapshot 1076"))
    wait_for("the snapshot", lambda: evidence.files(os.path.join(j.prog, "snapshot_output"), "*.jpg"), 20)
    expect(not evidence.port_open(port), "the switched-off server answers on port %d" % port)
    exit_program(run, main)

    texts = evidence.log_texts(j.prog)
    # Only the one start from the Start-monitor button succeeded; a refused delayed start may say it failed.
    started = [t for t in texts if t.startswith("Start the Remote Video Monitoring for the camera")
               and t.endswith(" successfully.")]
    once = "Start the Remote Video Monitoring for the camera - Test Pattern 1 successfully."
    expect(started == [once] or (not in_time and started == [once, once]),
           "the log shows these starts of remote monitoring: %r" % started)
