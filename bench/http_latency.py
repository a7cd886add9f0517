#!/usr/bin/env python3
"""An honest client's latency under a flood, for bench/cases/http.sh.

Usage: http_latency.py PORT IDLE ROUNDS. Opens IDLE connections that each send half a request line
and stay silent (125 per loopback address, as a few hosts would), then fetches the picture ROUNDS
times, one after another, and prints the median and the slowest time in milliseconds."""
import socket
import statistics
import sys
import time

port, idle, rounds = (int(a) for a in sys.argv[1:4])
flood = []
for i in range(idle):
    s = socket.socket()
    s.bind((f"127.0.0.{10 + i // 125}", 0))
    s.connect(("127.0.0.1", port))
    s.send(b"GET /camera1.jpg HT")
    flood.append(s)
time.sleep(0.5)

times = []
for _ in range(rounds):
    start = time.perf_counter()
    c = socket.create_connection(("127.0.0.1", port), timeout=60)
    c.sendall(b"GET /camera1.jpg?1 HTTP/1.0\r\n\r\n")
    received = 0
    while True:
        data = c.recv(65536)
        if not data:
            break
        received += len(data)
    c.close()
    if received < 30720:
        sys.exit(f"short answer: {received} bytes")
    times.append((time.perf_counter() - start) * 1000)
print(f"{statistics.median(times):.2f} {max(times):.2f}")
