"""Writes messages whose attachment names are long and not ASCII, into the folder named on the command line.

Every name (Japanese, Cyrillic and accented Latin text of 10 to 60 characters, an extension included)
is written by Python's e-mail package in each form mailers use: the RFC 2231 extended "filename*"
(continued over several lines when long), the extended "name*" of the type, and encoded words in
the quoted "name" and in the quoted "filename". Accented Latin goes out in ISO-8859-1 as well.
One more message carries its name after more than 255 characters of other type parameters.
Prints one JSON object a line: the file, the name as written (text), its character set and the form.
"""
import json
import os
import sys
from email.header import Header
from email.message import EmailMessage
from email.mime.application import MIMEApplication
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
from email.policy import compat32, default

TEXTS = {
    "japanese": "\u4ee4\u548c\u516b\u5e74\u5ea6\u306e\u4e8b\u696d\u5831\u544a\u66f8\uff08\u6700\u7d42\u7248\uff09\u3068\u6dfb\u4ed8\u8cc7\u6599\u306e\u4e00\u89a7",
    "cyrillic": "\u041e\u0442\u0447\u0451\u0442 \u043e \u043f\u0440\u043e\u0434\u0435\u043b\u0430\u043d\u043d\u043e\u0439 \u0440\u0430\u0431\u043e\u0442\u0435 \u0437\u0430 \u0434\u0435\u043a\u0430\u0431\u0440\u044c",
    "latin": "Relaz\u00econe d\u00e9finitive \u00e0 la ch\u00e2teau, \u00fcber Gr\u00f6\u00dfe und \u00e9t\u00e9",
}
LENGTHS = [10, 20, 35, 60]
EXTENSION = ".pdf"
DATA = b"%PDF-1.4\n" + bytes(range(256))


def name_of(text, length):
    stem = ((text + " ") * (length // len(text) + 1))[: length - len(EXTENSION)].rstrip()
    return stem + EXTENSION


def envelope(subject):
    msg = MIMEMultipart()
    msg["From"] = "alice@example.org"
    msg["To"] = "bob@example.org"
    msg["Subject"] = subject
    msg.attach(MIMEText("See the file.\n", "plain", "utf-8"))
    return msg


def extended_filename(name, charset):
    if charset == "utf-8":
        # Today's message class: filename*0*=utf-8''...; filename*1*=... once the name is long.
        msg = EmailMessage()
        msg["From"] = "alice@example.org"
        msg["To"] = "bob@example.org"
        msg["Subject"] = "Extended file name"
        msg.set_content("See the file.\n")
        msg.add_attachment(DATA, maintype="application", subtype="pdf", filename=name)
        return msg
    msg = envelope("Extended file name")
    part = MIMEApplication(DATA, "pdf")
    part.add_header("Content-Disposition", "attachment", filename=(charset, "", name))
    msg.attach(part)
    return msg


def extended_type_name(name, charset):
    msg = envelope("Extended type name")
    part = MIMEApplication(DATA, "pdf")
    part.set_param("name", (charset, "", name))
    msg.attach(part)
    return msg


def encoded_type_name(name, charset):
    msg = envelope("Encoded type name")
    part = MIMEApplication(DATA, "pdf")
    part.set_param("name", Header(name, charset).encode())
    msg.attach(part)
    return msg


def encoded_filename(name, charset):
    msg = envelope("Encoded file name")
    part = MIMEApplication(DATA, "pdf")
    part.add_header("Content-Disposition", "attachment", filename=Header(name, charset).encode())
    msg.attach(part)
    return msg


def name_after_long_parameters():
    msg = envelope("Name after long parameters")
    part = MIMEApplication(DATA, "pdf")
    for number in range(4):
        part.set_param(f"x-note-{number}", "n" * 70)
    part.set_param("name", "report.pdf")
    msg.attach(part)
    return msg, "report.pdf"


FORMS = [extended_filename, extended_type_name, encoded_type_name, encoded_filename]


def write(folder, stem, msg, name, charset, form):
    path = os.path.join(folder, stem + ".eml")
    policy = default if isinstance(msg, EmailMessage) else compat32
    with open(path, "wb") as f:
        f.write(msg.as_bytes(policy=policy))
    print(json.dumps({"path": path, "name": name, "charset": charset, "form": form}))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for script, text in TEXTS.items():
        charsets = ["utf-8", "iso-8859-1"] if script == "latin" else ["utf-8"]
        for length in LENGTHS:
            name = name_of(text, length)
            for charset in charsets:
                for form in FORMS:
                    stem = f"{form.__name__}-{script}-{length}-{charset}"
                    write(folder, stem, form(name, charset), name, charset, form.__name__)
    msg, name = name_after_long_parameters()
    write(folder, "name_after_long_parameters", msg, name, "us-ascii", "name_after_long_parameters")


if __name__ == "__main__":
    main()
