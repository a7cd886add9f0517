#!/usr/bin/python3
"""A real SMTP server (aiosmtpd) on a free loopback port for the mail tests.

Accepts one user through LOGIN, PLAIN and CRAM-MD5 (the last added here: aiosmtpd has no built-in one),
requires authentication before mail, and spools every message as <n>.eml with <n>.json beside it (envelope,
login and mechanism). Prints "PORT <n>" once listening; runs until terminated.
"""
import argparse
import asyncio
import hashlib
import hmac
import json
import logging
import os
import secrets
import signal
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword, MISSING, auth_mechanism


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--spool", required=True)
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--stall-data", action="store_true", help="never answer the end of data")
    ap.add_argument("--hold-data", help="answer the end of data only once this file exists; <n>.held marks the wait")
    args = ap.parse_args()
    user, password = args.user.encode(), args.password.encode()
    warnings.simplefilter("ignore")  # the plain-text AUTH warnings are expected on loopback
    logging.getLogger("mail.log").setLevel(logging.ERROR)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login == user and auth_data.password == password
        if ok:
            session.kv_mechanism = mechanism
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    # The prompts most servers send; aiosmtpd's own ("User Name") are of no server a client meets.
    SMTP.AuthLoginUsernameChallenge = "Username:"
    SMTP.AuthLoginPasswordChallenge = "Password:"

    class Handler:
        count = 0

        @auth_mechanism("CRAM-MD5")
        async def auth_CRAM_MD5(self, server, auth_args):
            challenge = f"<{secrets.randbelow(10**9)}.{os.getpid()}@peer.test>".encode()
            answer = await server.challenge_auth(challenge)
            if answer is MISSING:
                return AuthResult(success=False, handled=True)
            login, _, digest = answer.partition(b" ")
            expected = hmac.new(password, challenge, hashlib.md5).hexdigest().encode()
            ok = login == user and hmac.compare_digest(digest, expected)
            if ok:
                server.session.kv_mechanism = "CRAM-MD5"
            return AuthResult(success=ok, handled=False, auth_data=LoginPassword(login, b""))

        async def handle_DATA(self, server, session, envelope):
            if args.stall_data:
                open(os.path.join(args.spool, "stalled"), "w").close()  # for a test to wait on
                await asyncio.sleep(3600)
            Handler.count += 1
            base = os.path.join(args.spool, str(Handler.count))
            if args.hold_data:
                open(base + ".held", "w").close()
                for _ in range(2400):  # longer than a client waits for the answer
                    if os.path.exists(args.hold_data):
                        break
                    await asyncio.sleep(0.05)
                else:
                    return "451 Held too long"
            with open(base + ".eml", "wb") as f:
                f.write(envelope.original_content)
            meta = {
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "login": (session.login_data or b"").decode(errors="replace"),
                "mechanism": getattr(session, "kv_mechanism", ""),
            }
            with open(base + ".json", "w") as f:
                json.dump(meta, f)
            return "250 Message accepted for delivery"

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    handler = Handler()
    factory = lambda: SMTP(handler, hostname="peer.test", auth_require_tls=False, auth_required=True,
                           authenticator=authenticator, loop=loop)
    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    print(f"PORT {server.sockets[0].getsockname()[1]}", flush=True)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    sys.exit(main())
