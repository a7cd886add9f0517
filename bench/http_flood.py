#!/usr/bin/env python3
"""An honest client's fate under a reopening flood, for bench/cases/http.sh.

Usage: http_flood.py PORT WAIT_MS ROUNDS [ADDRESSES]. ADDRESSES loopback addresses (10 unless
given; 1200 gives each connection its own) hold 1 000 idle connections (half a request line, then
silence) and 200 trickling ones (a byte every 50 ms, never a whole line), and reopen at once every
connection the server closes. Meanwhile ROUNDS honest clients (ten at a time)
each connect, wait WAIT_MS, then ask for the picture. Prints how many were served whole, then the
median, 99th percentile and slowest time in milliseconds from sending the request to the answer's
end."""
import select
import socket
import statistics
import sys
import threading
import time

port, wait_ms, rounds = (int(a) for a in sys.argv[1:4])
ADDRESSES = int(sys.argv[4]) if len(sys.argv) > 4 else 10
IDLE, TRICKLING = 1000, 200
stop = threading.Event()
reopened = 0


def open_one(i):
    s = socket.socket()
    s.settimeout(2)
    try:
        k = i % ADDRESSES
        s.bind((f"127.0.0.{30 + k}" if ADDRESSES <= 200 else f"127.3.{k // 250}.{k % 250 + 1}", 0))
        s.connect(("127.0.0.1", port))
        s.setblocking(False)
        if i < IDLE:
            s.send(b"GET /camera1.jpg HT")
        return s
    except OSError:
        s.close()
        return None


def flood():
    global reopened
    conns = [open_one(i) for i in range(IDLE + TRICKLING)]
    last_trickle = time.monotonic()
    while not stop.is_set():
        poller = select.poll()
        for s in conns:
            if s is not None:
                poller.register(s, select.POLLIN | select.POLLHUP | select.POLLERR)
        ready = {fd for fd, _ in poller.poll(5)}
        for i, s in enumerate(conns):
            if stop.is_set():
                break
            if s is not None and s.fileno() not in ready:
                continue
            if s is not None:
                s.close()
            conns[i] = open_one(i)
            reopened += 1
        if time.monotonic() - last_trickle >= 0.05:
            for s in conns[IDLE:]:
                try:
                    if s is not None:
                        s.send(b"a")
                except OSError:
                    pass
            last_trickle = time.monotonic()
    for s in conns:
        if s is not None:
            s.close()


def honest(results, lock):
    try:
        c = socket.create_connection(("127.0.0.1", port), timeout=30)
        time.sleep(wait_ms / 1000)
        start = time.perf_counter()
        c.sendall(b"GET /camera1.jpg?1 HTTP/1.0\r\n\r\n")
        with c, c.makefile("rb") as answer:
            received = len(answer.read())
        took = (time.perf_counter() - start) * 1000
    except OSError:
        received, took = 0, None
    with lock:
        results.append((received >= 30720, took))


flooder = threading.Thread(target=flood)
flooder.start()
time.sleep(2)  # the flood fills the server and churns before the first honest client
results, lock = [], threading.Lock()
for first in range(0, rounds, 10):
    batch = [threading.Thread(target=honest, args=(results, lock)) for _ in range(min(10, rounds - first))]
    for t in batch:
        t.start()
        time.sleep(0.02)
    for t in batch:
        t.join()
stop.set()
flooder.join()
times = sorted(t for ok, t in results if ok)
served = len(times)
if times:
    p99 = times[min(len(times) - 1, int(len(times) * 0.99))]
    print(f"{served} {rounds} {statistics.median(times):.2f} {p99:.2f} {times[-1]:.2f} {reopened}")
else:
    print(f"0 {rounds} - - - {reopened}")
