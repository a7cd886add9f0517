#!/usr/bin/python3
"""Parses one spooled message with Python's email package and writes what a mail program would show:
subject.txt, text.txt (the text/plain part), attachments/<file name> (decoded bytes), addresses.txt (one line
"<header>: <name> <address>" per mailbox of From, To, Cc and Reply-To, From first), message_id.txt (the
Message-ID as the parser read it) and defects.txt (one line per defect the parser found in any part, address
header or the Message-ID)."""
import email
import email.policy
import os
import sys


def main():
    eml, out = sys.argv[1], sys.argv[2]
    with open(eml, "rb") as f:
        msg = email.message_from_binary_file(f, policy=email.policy.default)
    os.makedirs(os.path.join(out, "attachments"), exist_ok=True)
    defects = []
    for part in msg.walk():
        defects += [f"{part.get_content_type()}: {type(d).__name__}" for d in part.defects]
    addresses = []
    for name in ("From", "To", "Cc", "Reply-To"):
        for header in msg.get_all(name, []):
            defects += [f"{name}: {type(d).__name__}" for d in header.defects]
            addresses += [f"{name}: {a.display_name} <{a.addr_spec}>" for a in header.addresses]
    with open(os.path.join(out, "addresses.txt"), "w", encoding="utf-8", errors="backslashreplace") as f:
        f.write("".join(a + "\n" for a in addresses))
    message_id = msg["Message-ID"]
    if message_id is not None:
        defects += [f"Message-ID: {type(d).__name__}" for d in message_id.defects]
    with open(os.path.join(out, "message_id.txt"), "w", encoding="utf-8") as f:
        f.write(str(message_id or ""))
    with open(os.path.join(out, "subject.txt"), "w", encoding="utf-8") as f:
        f.write(str(msg["subject"]))
    text = msg.get_body(preferencelist=("plain",))
    with open(os.path.join(out, "text.txt"), "w", encoding="utf-8", newline="") as f:
        f.write(text.get_content() if text is not None else "")
    for part in msg.iter_attachments():
        with open(os.path.join(out, "attachments", part.get_filename()), "wb") as f:
            f.write(part.get_payload(decode=True))
    with open(os.path.join(out, "defects.txt"), "w") as f:
        f.write("".join(d + "\n" for d in defects))


if __name__ == "__main__":
    main()
