#!/usr/bin/python3
"""A real FTP server (pyftpdlib) on a free loopback port for the upload tests.

One user with full rights in --root. With --close-data-after N the server drops each upload's data
connection after N bytes and still reports the transfer complete (226), as a faulty server might.
Prints "PORT <n>" once listening; runs until terminated.
"""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--close-data-after", type=int, default=0)
    args = ap.parse_args()
    logging.basicConfig(level=logging.WARNING)

    class EarlyClosingDTP(DTPHandler):
        def handle_read(self):
            super().handle_read()
            if self.tot_bytes_received >= args.close_data_after and not self._closed:
                self._resp = ("226 Transfer complete.", logging.debug)
                self.close()

        handle_read_event = handle_read

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmw")
    handler = type("Handler", (FTPHandler,), {})
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0  # answer a wrong password at once
    if args.close_data_after:
        handler.dtp_handler = EarlyClosingDTP
    server = FTPServer(("127.0.0.1", 0), handler)
    print(f"PORT {server.address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
