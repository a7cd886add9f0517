#!/usr/bin/python3
"""A real mail server as sites run one: exim on a loopback port, from a config and a spool of the test's own.

It takes mail without a login and queues it (never delivers). Its data ACL refuses a message without a
Message-ID and one whose address headers do not parse (verify = header_syntax). Every queued message is
written to --spool as <n>.eml with <n>.json beside it (mail_from, rcpt_tos), as smtp_peer.py writes them;
exim's own log is <work>/log/mainlog, with every refusal it gave. Prints "PORT <n>" once listening; runs until
terminated.
"""
import argparse
import json
import grp
import os
import pwd
import re
import signal
import socket
import subprocess
import sys
import time

EXIM = "/usr/sbin/exim4"

CONFIG = """\
# exim works as whoever started it: the test's folders are that user's alone.
exim_user = {user}
exim_group = {group}
keep_environment =
primary_hostname = peer.test
spool_directory = {work}/spool
log_file_path = {work}/log/%slog
pid_file_path = {work}/exim.pid
local_interfaces = 127.0.0.1
tls_advertise_hosts =
queue_only = true
log_selector = +smtp_syntax_error +received_recipients +smtp_protocol_error
acl_smtp_rcpt = acl_rcpt
acl_smtp_data = acl_data

begin acl
acl_rcpt:
  accept
acl_data:
  deny    message = A Message-ID is required
          condition = ${{if def:h_Message-ID: {{no}}{{yes}}}}
  require verify = header_syntax
  accept

begin routers
begin transports
"""


def envelope(header_file):
    """Sender and recipients from a spool -H file."""
    with open(header_file, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().split("\n")
    sender = lines[2].strip()[1:-1]
    i = 4
    while lines[i].startswith("-"):
        i += 1
    i += 1  # the tree of recipients already delivered
    count = int(lines[i])
    recipients = [re.sub(r" \d+,\d+#\d+$", "", line) for line in lines[i + 1 : i + 1 + count]]
    return sender, recipients


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--spool", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--port", type=int, required=True)
    args = ap.parse_args()
    for d in ("spool", "log"):
        os.makedirs(os.path.join(args.work, d), exist_ok=True)
    conf = os.path.join(args.work, "exim.conf")
    with open(conf, "w") as f:
        f.write(CONFIG.format(work=args.work, user=pwd.getpwuid(os.getuid()).pw_name,
                              group=grp.getgrgid(os.getgid()).gr_name))
    exim = subprocess.Popen([EXIM, "-C", conf, "-bdf", "-oX", str(args.port)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", args.port), timeout=1).close()
            break
        except OSError:
            if exim.poll() is not None:
                return 1
            time.sleep(0.05)
    else:
        exim.terminate()
        return 1
    print(f"PORT {args.port}", flush=True)
    seen = set()
    count = 0
    inbox = os.path.join(args.work, "spool", "input")
    while not stop and exim.poll() is None:
        names = sorted(os.listdir(inbox)) if os.path.isdir(inbox) else []
        for name in names:
            if not name.endswith("-H") or name in seen:
                continue
            seen.add(name)
            message = name[:-2]
            count += 1
            base = os.path.join(args.spool, str(count))
            eml = subprocess.run([EXIM, "-C", conf, "-Mvc", message], capture_output=True).stdout
            with open(base + ".eml", "wb") as f:
                f.write(eml)
            sender, recipients = envelope(os.path.join(inbox, name))
            with open(base + ".json", "w") as f:
                json.dump({"mail_from": sender, "rcpt_tos": recipients}, f)
        time.sleep(0.05)
    exim.terminate()
    exim.wait(10)
    return 0


if __name__ == "__main__":
    sys.exit(main())
