#!/usr/bin/env python3
"""A guessing flood against the web server of a station that asks for a log-in: a user with the right
password is let in or asked to try again later, by the viewer's camera-list query and by the browser's
login form alike, never told that the password is wrong; once the flood stops the same request is let
in, a wrong password is still told so, and the log names the guessing addresses."""
import socket
import threading

import controls
import evidence
from harness import Journey, expect, wait_for

SETTINGS = "Remote Video Monitoring Setting"
LIST = b"no=1?1=camera1.jpg"
WRONG = b"Error:Incorrect user name or password.Failed to pass authorization."
TRY_LATER = b"Error:Too many logins at the moment.Please try again later."
RIGHT_QUERY = b"GET /clientlist?camera?u=bob?p=pw HTTP/1.0\r\n\r\n"
RIGHT_FORM = b"POST / HTTP/1.0\r\n\r\ntype=auth&user=bob&pass=pw&end=1\r\n"


def exchange(port, request, source):
    """Every byte the server sends to `request` from the loopback address `source`."""
    with socket.create_connection(("127.0.0.1", port), timeout=20, source_address=(source, 0)) as s:
        s.sendall(request)
        chunks = []
        while True:
            chunk = s.recv(65536)
            if not chunk:
                return b"".join(chunks)
            chunks.append(chunk)


def flood(port, stop, thread):
    """Guesses from 256 addresses, each sent and left without waiting for its answer."""
    n = 0
    while not stop.is_set():
        n += 1
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5,
                                          source_address=("127.0.3.%d" % ((thread + 16 * n) % 256), 0)) as s:
                s.sendall(b"GET /clientlist?camera?u=bob?p=guess%d HTTP/1.0\r\n\r\n" % n)
        except OSError:
            pass


with Journey("login_flood") as j:
    port = evidence.free_port()
    run = j.kelvane(cameras=1)
    main, _ = run.add_all_cameras()

    j.step("remote monitoring on port %d with user bob, password pw" % port)
    dialog = run.remote_settings(main, port)
    dialog.click(*controls.REMOTE_AUTHORIZATION)
    dialog.click(*controls.REMOTE_USER)
    j.display.type_text("bob")
    dialog.click(*controls.REMOTE_PASSWORD)
    j.display.type_text("pw")
    dialog.click(*controls.REMOTE_OK_1)
    j.display.gone(SETTINGS)
    main.click(*controls.st("start monitor 1013"))
    wait_for("the web server on port %d" % port, lambda: evidence.port_open(port), 20)
    expect(exchange(port, RIGHT_QUERY, "127.0.0.1") == LIST, "the right password is let in before the flood")

    j.step("a flood of guesses from 256 addresses; the right password from addresses never seen")
    stop = threading.Event()
    guessers = [threading.Thread(target=flood, args=(port, stop, t)) for t in range(16)]
    for g in guessers:
        g.start()
    users = iter("127.0.4.%d" % (n % 250 + 1) for n in range(1000000))
    queries, forms = [], []
    try:
        wait_for("a right password asked to try later",
                 lambda: queries.append(exchange(port, RIGHT_QUERY, next(users))) or queries[-1] == TRY_LATER, 60)
        wait_for("a login form asked to try later",
                 lambda: forms.append(exchange(port, RIGHT_FORM, next(users))) or b"Too many log-ins" in forms[-1], 60)
    finally:
        stop.set()
        for g in guessers:
            g.join()
    j.step("%d queries, %d forms during the flood" % (len(queries), len(forms)))
    expect(all(a in (LIST, TRY_LATER) for a in queries),
           "answers to the right password: %r" % sorted(set(queries) - {LIST, TRY_LATER}))
    expect(not any(b"not correct" in a for a in forms), "a right login form was told it is not correct")
    page = evidence.http_body(forms[-1])
    expect(b'name="pass"' in page and b'value="auth"' in page, "the try-later page has the login form")
    with open(j.out + "/auth_busy.htm", "wb") as f:
        f.write(page)

    j.step("the flood is over")
    wait_for("the right password let in", lambda: exchange(port, RIGHT_QUERY, "127.0.5.1") == LIST, 30)
    expect(exchange(port, b"GET /clientlist?camera?u=bob?p=nope HTTP/1.0\r\n\r\n", "127.0.5.2") == WRONG,
           "a wrong password is told so")
    page = evidence.http_body(exchange(port, RIGHT_FORM, "127.0.5.3"))
    expect(b"camera1.jpg" in page, "the login form let in to the cameras page: %r" % page[:200])

    main.click(*controls.st("exit 1074"))
    code = run.wait_exit(60)
    expect(code == 0, "kelvane ended with status %d" % code)
    failed = [t for t in evidence.log_texts(j.prog) if t.startswith("Failed logins from IP:127.0.3.")]
    expect(failed, "the log names no guessing address")
