#!/usr/bin/env python3
"""Writes a file shaped unlike make_mailstore_data.py's: a stream of whole
MIME messages of varied sizes, as a mail client's store or export holds them.
Headers and quoted-printable text in a vocabulary of made-up words with a
Zipf-like frequency; HTML bodies with nested tables, inline styles and links;
attachments line-wrapped in base64 at 76 columns: photos and archives (random
bytes: already compressed), office documents and PDFs (deflated text, then
base64), and plain text and CSV files (base64 of compressible text). Nothing
is repeated block by block; everything follows from the seed.

usage: make_mime_mail_data.py OUTPUT SIZE_MIB [SEED]
"""
import base64
import itertools
import random
import sys
import zlib

CORPUS_SIZE = 4 << 20
CORPUS_PIECE = 64 * 1024

SYLLABLES = ("ka ri to me lan sor vel dun ak ber is tra po gen hal fi mo que zan ul ra te "
             "os win der mar kel pu shi ne bo ly ex an cor vi sta").split()


def vocabulary(rng, count):
    words = set()
    while len(words) < count:
        words.add("".join(rng.choices(SYLLABLES, k=rng.choice((1, 2, 2, 3, 3, 4)))))
    words = sorted(words)
    rng.shuffle(words)  # the frequent words are not the alphabet's first
    return words


class Text:
    """Words with a Zipf-like frequency, drawn in batches."""

    def __init__(self, rng, words):
        self.rng = rng
        self.words = words
        self.cumulative = list(itertools.accumulate(1.0 / (rank + 1) for rank in range(len(words))))
        self.pool = []
        self.next = 0

    def words_(self, count):
        if self.next + count > len(self.pool):
            self.pool = self.pool[self.next:] + self.rng.choices(self.words, cum_weights=self.cumulative,
                                                                 k=max(count, 200000))
            self.next = 0
        self.next += count
        return self.pool[self.next - count:self.next]

    def sentence(self, low=5, high=18):
        words = self.words_(self.rng.randint(low, high))
        return " ".join(words).capitalize() + self.rng.choice((".", ".", ".", "?", "!"))

    def paragraph(self, low=2, high=7):
        return " ".join(self.sentence() for _ in range(self.rng.randint(low, high)))


def wrap(text, width=76):
    return "\r\n".join(text[i:i + width] for i in range(0, len(text), width))


def quoted_printable(paragraph):
    # Soft line breaks at 76 columns, as mail clients send plain text.
    lines = []
    for start in range(0, len(paragraph), 75):
        lines.append(paragraph[start:start + 75])
    return "=\r\n".join(lines)


def address(rng, text):
    name = " ".join(word.capitalize() for word in text.words_(2))
    return '"%s" <%s@%s.example>' % (name, ".".join(text.words_(2)), text.words_(1)[0])


def headers(rng, text, boundary):
    lines = [
        "Return-Path: <%s@bounce.example>" % text.words_(1)[0],
        "Received: from mx%d.%s.example ([10.%d.%d.%d]) by mail.example with ESMTPS id %016x"
        % (rng.randrange(9), text.words_(1)[0], rng.randrange(256), rng.randrange(256),
           rng.randrange(256), rng.getrandbits(64)),
        "Message-ID: <%032x@%s.example>" % (rng.getrandbits(128), text.words_(1)[0]),
        "Date: %s, %02d %s 20%02d %02d:%02d:%02d +0%d00" % (
            rng.choice(("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun")), rng.randint(1, 28),
            rng.choice(("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec")),
            rng.randint(10, 26), rng.randrange(24), rng.randrange(60), rng.randrange(60), rng.randrange(3)),
        "From: " + address(rng, text),
        "To: " + ", ".join(address(rng, text) for _ in range(rng.randint(1, 4))),
        "Subject: " + ("Re: " if rng.random() < 0.4 else "") + " ".join(text.words_(rng.randint(2, 8))),
        "MIME-Version: 1.0",
        'Content-Type: multipart/mixed; boundary="%s"' % boundary,
    ]
    return "\r\n".join(lines) + "\r\n\r\n"


def html_body(rng, text):
    parts = ['<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8">'
             '<style>p{margin:0 0 8px 0;font-family:Segoe UI,Arial}</style></head><body>']
    for _ in range(rng.randint(2, 12)):
        kind = rng.random()
        if kind < 0.5:
            parts.append('<p style="color:#%06x;font-size:%dpt">%s</p>' % (
                rng.getrandbits(24), rng.choice((9, 10, 11, 12)), text.paragraph()))
        elif kind < 0.8:
            rows = "".join("<tr>%s</tr>" % "".join('<td style="padding:%dpx;border:1px solid #%06x">%s</td>' % (
                rng.randint(1, 6), rng.getrandbits(24), " ".join(text.words_(rng.randint(1, 4))))
                for _ in range(rng.randint(2, 5))) for _ in range(rng.randint(2, 8)))
            parts.append('<table cellspacing="0" width="%d%%">%s</table>' % (rng.choice((80, 90, 100)), rows))
        else:
            parts.append('<p><a href="https://%s.example/%s?id=%x">%s</a></p>' % (
                text.words_(1)[0], "/".join(text.words_(3)), rng.getrandbits(48), text.sentence(2, 6)))
    parts.append("</body></html>")
    return wrap(quoted_printable_html("".join(parts)))


def quoted_printable_html(html):
    return html.replace("=", "=3D")


def document_corpus(text):
    """Markup of office documents to cut documents from; each document is
    deflated on its own, so its bytes never repeat another's."""
    parts = []
    size = 0
    while size < CORPUS_SIZE:
        part = "<w:p><w:r><w:t>%s</w:t></w:r></w:p>" % text.paragraph()
        parts.append(part)
        size += len(part)
    return "".join(parts).encode()


def deflated_document(rng, corpus, size):
    # An office document or PDF: deflated markup, at the level its maker chose.
    compressor = zlib.compressobj(rng.choice((1, 6, 9)))
    pieces = []
    total = 0
    while total < size:
        start = rng.randrange(len(corpus) - CORPUS_PIECE)
        piece = compressor.compress(corpus[start:start + CORPUS_PIECE])
        pieces.append(piece)
        total += len(piece)
    pieces.append(compressor.flush())
    return b"".join(pieces)[:size]


def corpus_text(rng, corpus, size):
    start = rng.randrange(max(1, len(corpus) - size))
    return corpus[start:start + size]


def attachment(rng, text, corpus):
    kind = rng.choices(("photo", "archive", "document", "pdf", "text", "csv"), (20, 8, 25, 15, 16, 16))[0]
    size = int(rng.lognormvariate(11.0, 1.3))  # median about 60 KB, a few MB at the top
    size = max(2000, min(size, 6 << 20))
    if kind in ("photo", "archive"):
        data = rng.randbytes(size)
        name, mime = ("IMG_%04d.jpg" % rng.randrange(10000), "image/jpeg") if kind == "photo" else (
            "%s.zip" % text.words_(1)[0], "application/zip")
    elif kind in ("document", "pdf"):
        data = deflated_document(rng, corpus, size)
        name, mime = ("%s.docx" % "_".join(text.words_(2)),
                      "application/vnd.openxmlformats-officedocument.wordprocessingml.document") if kind == "document" \
            else ("%s.pdf" % "-".join(text.words_(2)), "application/pdf")
    elif kind == "text":
        data = corpus_text(rng, corpus, size).replace(b"</w:t></w:r></w:p>", b"\r\n")
        name, mime = "%s.txt" % text.words_(1)[0], "text/plain"
    else:
        rows = ["%s;%d;%d.%02d;%s" % (text.words_(1)[0], rng.randrange(100000), rng.randrange(10000),
                                      rng.randrange(100), " ".join(text.words_(3))) for _ in range(max(1, size // 400))]
        data = ("\r\n".join(rows).encode() * 10)[:size]
        name, mime = "%s.csv" % text.words_(1)[0], "text/csv"
    encoded = base64.encodebytes(data).decode().replace("\n", "\r\n")
    return ('Content-Type: %s; name="%s"\r\nContent-Transfer-Encoding: base64\r\n'
            'Content-Disposition: attachment; filename="%s"\r\n\r\n%s' % (mime, name, name, encoded))


def message(rng, text, corpus):
    boundary = "----=_Part_%d_%d" % (rng.getrandbits(32), rng.getrandbits(32))
    parts = ['Content-Type: text/plain; charset="utf-8"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n'
             + "\r\n\r\n".join(quoted_printable(text.paragraph()) for _ in range(rng.randint(1, 6)))]
    if rng.random() < 0.6:
        parts.append('Content-Type: text/html; charset="utf-8"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n'
                     + html_body(rng, text))
    for _ in range(rng.choices((0, 1, 2, 3), (55, 30, 10, 5))[0]):
        parts.append(attachment(rng, text, corpus))
    body = "".join("--%s\r\n%s\r\n" % (boundary, part) for part in parts) + "--%s--\r\n" % boundary
    return (headers(rng, text, boundary) + body).encode("utf-8")


def main():
    output, size_mib = sys.argv[1], int(sys.argv[2])
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20261215)
    text = Text(rng, vocabulary(rng, 20000))
    corpus = document_corpus(text)
    remaining = size_mib * 1024 * 1024
    with open(output, "wb") as out:
        while remaining > 0:
            data = message(rng, text, corpus)[:remaining]
            out.write(data)
            remaining -= len(data)


if __name__ == "__main__":
    main()
