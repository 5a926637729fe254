"""Writes the received-mail fixtures of the decoder tests into the folder named on the command line.

Every message is written by Python's own e-mail package, the way today's mailers write them: text in
base64 and quoted-printable, multipart/alternative with multipart/related inside (HTML with inline
images), attachments with RFC 2231 names and with encoded-word names (as the older message classes
write them), headers in several character sets, long display names, groups, parts nested deeply.
Half of them are stored with LF line ends, as a mail server stores delivered mail, half with CR LF.
Prints the names of the files written, one a line.
"""
import os
import sys
from email.header import Header
from email.message import EmailMessage
from email.mime.application import MIMEApplication
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
from email.policy import SMTP, compat32, default
from email.utils import formataddr

PNG = bytes(range(256)) * 3
PDF = b"%PDF-1.4\n" + bytes((i * 7 + 3) % 256 for i in range(700))
ALICE = "Alice Ross\u00ec <alice@example.org>"
ALICE_ENCODED = formataddr(("Alice Ross\u00ec", "alice@example.org"))  # for the older message classes


def base64_text_message():
    msg = MIMEText("Gr\u00fc\u00dfe aus Bonn\nzweite Zeile\n", "plain", "utf-8")
    msg["From"] = ALICE_ENCODED
    msg["To"] = "bob@example.org"
    msg["Subject"] = Header("Gr\u00fc\u00dfe", "utf-8")
    msg["MIME-Version"] = "1.0"
    return msg


def mixed_with_base64_text():
    msg = EmailMessage()
    msg["From"] = ALICE
    msg["To"] = "Bob <bob@example.org>"
    msg["Subject"] = "Relazione della citt\u00e0"
    msg.set_content("La relazione \u00e8 allegata.\nCiao\n", cte="base64")
    msg.add_attachment(PDF, maintype="application", subtype="pdf",
                       filename='Relazione \u00e8 "finale", 2026.pdf')
    return msg


def html_with_images(msg):
    msg.set_content("Plain text version\nwith two lines\n")
    msg.add_alternative('<p>HTML <img src="cid:logo@x"> and <img src="cid:chart@x"></p>\n', subtype="html")
    html = msg.get_payload()[1]
    html.add_related(PNG, "image", "png", cid="<logo@x>", filename="logo.png")
    html.add_related(PNG[::-1], "image", "png", cid="<chart@x>")


def alternative_related():
    msg = EmailMessage()
    msg["From"] = ALICE
    msg["To"] = "bob@example.org"
    msg["Subject"] = "Inline images"
    html_with_images(msg)
    return msg


def mixed_alternative_related():
    msg = alternative_related()
    msg.replace_header("Subject", "Inline images and a file")
    msg.add_attachment(PDF, maintype="application", subtype="octet-stream", filename="d\u00e9j\u00e0 vu.bin")
    return msg


def several_charsets():
    msg = MIMEText("Caf\u00e9 cr\u00e8me \u00e0 la carte = ok \n", "plain", "iso-8859-1")
    subject = Header("Gr\u00fc\u00dfe", "iso-8859-1")
    subject.append("\u043f\u0440\u0438\u0432\u0435\u0442", "koi8-r")
    subject.append("und \u65e5\u672c", "utf-8")
    msg["From"] = ALICE_ENCODED
    msg["To"] = "bob@example.org"
    msg["Subject"] = subject
    msg["MIME-Version"] = "1.0"
    return msg


def deeply_nested():
    inner = EmailMessage()
    inner.set_content("Deep text\n")
    inner.add_attachment(b"level 0", maintype="application", subtype="octet-stream", filename="level0.bin")
    for level in range(1, 8):
        outer = EmailMessage()
        outer.make_mixed()
        outer.attach(inner)
        outer.add_attachment(f"level {level}".encode(), maintype="application", subtype="octet-stream",
                             filename=f"level{level}.bin")
        inner = outer
    inner["From"] = ALICE
    inner["To"] = "bob@example.org"
    inner["Subject"] = "Nested eight levels deep"
    inner["MIME-Version"] = "1.0"  # a message made by hand has none yet
    return inner


def long_subject():
    msg = EmailMessage()
    msg["From"] = ALICE
    msg["To"] = "bob@example.org"
    msg["Subject"] = "Citt\u00e0 " * 30
    msg.set_content("text\n")
    return msg


def encoded_word_attachment_names():
    msg = MIMEMultipart()
    msg["From"] = ALICE_ENCODED
    msg["To"] = "bob@example.org"
    msg["Subject"] = "Encoded names"
    msg["MIME-Version"] = "1.0"
    msg.attach(MIMEText("See the report.\n", "plain", "utf-8"))
    part = MIMEApplication(PDF, "pdf")
    part.add_header("Content-Disposition", "attachment",
                    filename=Header("Relazione \u00e8 finale.pdf", "utf-8").encode())
    msg.attach(part)
    return msg


def long_names_and_groups():
    msg = EmailMessage()
    msg["From"] = formataddr(("Giovanna " * 40 + "Verdi", "giovanna@example.org"))
    msg["To"] = "undisclosed-recipients:;"
    msg["Cc"] = 'Team: one@example.org, "Rossi, Mario" <mario@example.org>;, "Bianchi Bruno' + " b" * 100 + '" <b@example.org>'
    msg["Subject"] = "Long names and a group"
    msg.set_content("text\n")
    return msg


MESSAGES = [base64_text_message, mixed_with_base64_text, alternative_related, mixed_alternative_related,
            several_charsets, deeply_nested, long_subject, encoded_word_attachment_names, long_names_and_groups]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for number, make in enumerate(MESSAGES):
        path = os.path.join(folder, make.__name__ + ".eml")
        msg = make()
        # The older message classes keep their own policy; only the line ends change.
        policy = default if isinstance(msg, EmailMessage) else compat32
        if number % 2:
            policy = SMTP if policy is default else compat32.clone(linesep="\r\n")
        with open(path, "wb") as f:
            f.write(msg.as_bytes(policy=policy))
        print(path)


if __name__ == "__main__":
    main()
