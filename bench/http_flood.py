#!/usr/bin/env python3
"""An honest client's fate under a reopening flood, for bench/cases/http.sh and http_flood.sh.

Usage: http_flood.py PORT WAIT_MS ROUNDS [ADDRESSES] [--pool N] [--connections C] [--requests]
                     [--reopen same|next] [--together K] [--fresh] [--with-connect]

Without --pool, ADDRESSES loopback addresses (10 unless given; 1200 gives each connection its own)
hold 1 000 idle connections (half a request line, then silence) and 200 trickling ones (a byte
every 50 ms, never a whole line), and reopen at once every connection the server closes.
With --pool N, each of N loopback addresses holds one connection that sends nothing; a connection
the server closes is reopened at once from the same address (--reopen same) or from the next
address of the pool (--reopen next), the way a flood that spreads its blame would. --connections C
holds C connections (fewer than N) from the pool's addresses instead of one from each. With
--requests each flood connection sends a whole, valid-looking request at once (a page that is
not there) and is reopened when answered or closed.
Meanwhile ROUNDS honest clients (K at a time, 10 unless given) each connect, wait WAIT_MS, then ask
for the picture: from 127.0.0.1, or with --fresh each from an address the server has never seen. Prints how many were served whole, the rounds, then the median, 99th percentile
and slowest time in milliseconds from sending the request to the answer's end (with
--with-connect, the time the connection took to be accepted added: a full listen queue shows
there), and how many connections the flood reopened."""
import argparse
import errno
import multiprocessing
import resource
import select
import socket
import statistics
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("port", type=int)
parser.add_argument("wait_ms", type=int)
parser.add_argument("rounds", type=int)
parser.add_argument("addresses", type=int, nargs="?", default=10)
parser.add_argument("--pool", type=int, default=0)
parser.add_argument("--connections", type=int, default=0)
parser.add_argument("--requests", action="store_true")
parser.add_argument("--with-connect", action="store_true")
parser.add_argument("--reopen", choices=("same", "next"), default="same")
parser.add_argument("--together", type=int, default=10)
parser.add_argument("--fresh", action="store_true")
args = parser.parse_args()
port, wait_ms, rounds, ADDRESSES = args.port, args.wait_ms, args.rounds, args.addresses
IDLE, TRICKLING = 1000, 200
IP_BIND_ADDRESS_NO_PORT = 24
stop = threading.Event()
reopened = 0


def pool_address(k):
    # 127.0.0.x stays free for the honest clients
    return f"127.{20 + k // 62500}.{k // 250 % 250 + 1}.{k % 250 + 1}"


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


FLOOD_REQUEST = b"GET /missing.htm HTTP/1.0\r\nUser-Agent: Mozilla/5.0\r\nAccept: */*\r\n\r\n"


def pool_flood(lo, hi, held, counter, halt):
    """`held` connections from the pool addresses in [lo, hi), connected without waiting: silent,
    or each sending one whole request with --requests."""
    need = held + 64
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < need:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(need, hard), hard))
    watch = select.epoll()
    conns = {}  # descriptor -> (socket, pool index)

    def open_from(k):
        s = socket.socket()
        s.setblocking(False)
        s.setsockopt(socket.SOL_IP, IP_BIND_ADDRESS_NO_PORT, 1)
        try:
            s.bind((pool_address(k), 0))
            if s.connect_ex(("127.0.0.1", port)) not in (0, errno.EINPROGRESS):
                raise OSError
        except OSError:
            s.close()
            return
        conns[s.fileno()] = (s, k)
        watch.register(s, select.EPOLLIN | select.EPOLLRDHUP | (select.EPOLLOUT if args.requests else 0))

    for k in range(lo, lo + held):
        open_from(k)
    cursor = lo + held
    while not halt.is_set():
        events = watch.poll(0.05, 1024)
        closed = 0
        for fd, event in events:
            if event == select.EPOLLOUT:  # connected: the request goes out whole, then the answer is awaited
                s, _ = conns[fd]
                try:
                    s.send(FLOOD_REQUEST)
                except OSError:
                    pass
                watch.modify(fd, select.EPOLLIN | select.EPOLLRDHUP)
                continue
            closed += 1
            s, k = conns.pop(fd)
            watch.unregister(fd)
            s.close()
            if args.reopen == "next":
                k, cursor = lo + (cursor - lo) % (hi - lo), cursor + 1
            open_from(k)
        with counter.get_lock():
            counter.value += closed
        for _ in range(held - len(conns)):  # a failed open is retried from the next address
            open_from(lo + (cursor - lo) % (hi - lo))
            cursor += 1
    for s, _ in conns.values():
        s.close()


def pool_floods():
    """The pool split among processes, as one holds too few descriptors for a large one."""
    global reopened
    share = 8000
    counter, halt = multiprocessing.Value("l", 0), multiprocessing.Event()
    connections = args.connections or args.pool
    floods = []
    for lo in range(0, args.pool, share):
        hi = min(lo + share, args.pool)
        held = connections * (hi - lo) // args.pool
        floods.append(multiprocessing.Process(target=pool_flood, args=(lo, hi, held, counter, halt)))
    for f in floods:
        f.start()
    while not stop.is_set():
        reopened = counter.value
        time.sleep(0.05)
    halt.set()
    for f in floods:
        f.join()
    reopened = counter.value


def honest(results, lock, n):
    try:
        source = (f"127.9.{n // 250}.{n % 250 + 1}", 0) if args.fresh else None
        connecting = time.perf_counter()
        c = socket.create_connection(("127.0.0.1", port), timeout=30, source_address=source)
        connect_ms = (time.perf_counter() - connecting) * 1000 if args.with_connect else 0
        time.sleep(wait_ms / 1000)
        start = time.perf_counter() - connect_ms / 1000
        c.sendall(b"GET /camera1.jpg?1 HTTP/1.0\r\n\r\n")
        with c, c.makefile("rb") as answer:
            received = len(answer.read())
        took = (time.perf_counter() - start) * 1000
    except OSError:
        received, took = 0, None
    with lock:
        results.append((received >= 30720, took))


flooder = threading.Thread(target=pool_floods if args.pool else flood)
flooder.start()
# The flood fills the server and churns before the first honest client.
time.sleep(2)
if args.pool:
    deadline = time.monotonic() + 20
    while reopened < min(args.pool, 2000) and time.monotonic() < deadline:
        time.sleep(0.1)
results, lock = [], threading.Lock()
for first in range(0, rounds, args.together):
    batch = [
        threading.Thread(target=honest, args=(results, lock, first + i))
        for i in range(min(args.together, rounds - first))
    ]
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
