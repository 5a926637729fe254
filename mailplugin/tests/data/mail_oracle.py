"""Reads mail files with Python's own e-mail parser, an outside check of the plug-in's wire form.

For every file named on the command line it prints one JSON object on its own line: the decoded
subject (as text, and as the bytes its encoded words carry, in hex), the text of the body (the plain
text, else the HTML; its bytes in hex and the character set its part names), every leaf part (content
type, file name, bytes in hex, whether it is the body), the Date as seconds since the epoch and the
Message-ID's address, the From, To and Cc mailboxes as [display name, address] pairs, the bytes the
encoded words of the From header carry (RFC 2047 read strictly) and the defects Python found (headers
included).
"""
import email
import email.policy
import email.header
import email.utils
import json
import re
import sys


def mailboxes(header):
    if header is None:
        return []
    return [[a.display_name, a.addr_spec] for a in header.addresses]


def raw_header_bytes(msg, name):
    """The bytes a header's encoded words carry, joined as a reader joins them; no charset applied."""
    raw = next((v for k, v in msg.raw_items() if k.lower() == name.lower()), None)
    if raw is None:
        return b""
    unfolded = re.sub(r"\r?\n(?=[ \t])", "", raw).strip()
    chunks = email.header.decode_header(unfolded)
    return b"".join(c if isinstance(c, bytes) else c.encode("ascii", "surrogateescape") for c, _ in chunks)


def describe(path):
    with open(path, "rb") as f:
        msg = email.message_from_binary_file(f, policy=email.policy.default)
    body = msg.get_body(preferencelist=("plain", "html"))
    parts = []
    for part in msg.walk():
        if part.is_multipart():
            continue
        parts.append({
            "type": part.get_content_type(),
            "filename": part.get_filename() or "",
            "hex": (part.get_payload(decode=True) or b"").hex(),
            "is_body": part is body,
        })
    date = msg["Date"]
    message_id = msg["Message-ID"]
    defects = [type(d).__name__ for d in msg.defects]
    for part in msg.walk():
        defects += [type(d).__name__ for d in part.defects]
    for name in ("From", "To", "Subject"):
        if msg[name] is not None:
            defects += [type(d).__name__ for d in msg[name].defects]
    return {
        "subject": str(msg["Subject"] or ""),
        "body": body.get_content().replace("\r\n", "\n") if body is not None else None,
        "body_hex": (body.get_payload(decode=True) or b"").hex() if body is not None else "",
        "subject_hex": raw_header_bytes(msg, "Subject").hex(),
        "from_hex": raw_header_bytes(msg, "From").hex(),
        "charset": (body.get_content_charset() or "") if body is not None else "",
        "parts": parts,
        "date": email.utils.parsedate_to_datetime(date).timestamp() if date else None,
        "message_id": email.utils.parseaddr(str(message_id))[1] if message_id else "",
        "from": mailboxes(msg["From"])[:1],
        "to": mailboxes(msg["To"]),
        "cc": mailboxes(msg["Cc"]),
        "defects": defects,
    }


def main():
    for path in sys.argv[1:]:
        print(json.dumps(describe(path)))


if __name__ == "__main__":
    main()
