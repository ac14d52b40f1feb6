#!/usr/bin/env python3
"""Writes a file that compresses like an Outlook data file: mail text, HTML
mail and already-compressed attachments, in a fixed, seeded mix. Every 256 KiB
block is made afresh, so no block repeats another and reading the file back
costs what reading real mixed data costs.

usage: make_mailstore_data.py OUTPUT SIZE_MIB [SEED]
"""
import random
import sys
import zlib

SEGMENT = 256 * 1024
CORPUS_PIECE = 64 * 1024

WORDS = ("the meeting project report attached please regards thanks invoice "
         "customer order delivery schedule budget review draft final update "
         "monday tuesday friday office team manager contract signed quarter "
         "sales figures forecast travel hotel flight confirm question answer "
         "Serravel backup restore Outlook calendar contact message folder").split()


def words(rng, low, high):
    return " ".join(rng.choices(WORDS, k=rng.randint(low, high)))


def text_segment(rng):
    lines = []
    size = 0
    while size < SEGMENT // 2:
        if rng.random() < 0.1:
            line = "From: %s <%s.%d@example.com>\r\nSubject: %s\r\nDate: %d\r\n" % (
                rng.choice(WORDS).title(), rng.choice(WORDS), rng.randrange(10000), words(rng, 3, 7),
                rng.randrange(1 << 31))
        else:
            line = words(rng, 4, 14) + ".\r\n"
        lines.append(line)
        size += len(line)
    return "".join(lines).encode("utf-16-le")[:SEGMENT]


def html_segment(rng):
    parts = []
    size = 0
    while size < SEGMENT:
        tag = rng.choice(("p", "div", "span", "td", "li"))
        part = '<%s style="font-family:Calibri;color:#%06x">%s</%s>\n' % (
            tag, rng.randrange(1 << 24), words(rng, 3, 12), tag)
        parts.append(part)
        size += len(part)
    return "".join(parts).encode("ascii")[:SEGMENT]


def attachment_segment(rng, corpus):
    if rng.random() < 0.5:
        return rng.randbytes(SEGMENT)
    # Deflated documents: pieces of text from random places, each compressed.
    pieces = []
    size = 0
    while size < SEGMENT:
        start = rng.randrange(len(corpus) - CORPUS_PIECE)
        piece = zlib.compress(rng.randbytes(16) + corpus[start:start + CORPUS_PIECE], 6)
        pieces.append(piece)
        size += len(piece)
    return b"".join(pieces)[:SEGMENT]


# 40 % mail text, 25 % HTML, 35 % attachments
WEIGHTS = (40, 25, 35)


def main():
    output, size_mib = sys.argv[1], int(sys.argv[2])
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20261214)
    corpus = " ".join(rng.choices(WORDS, k=1 << 18)).encode("ascii")
    makers = (text_segment, html_segment, lambda rng: attachment_segment(rng, corpus))
    remaining = size_mib * 1024 * 1024
    with open(output, "wb") as out:
        while remaining > 0:
            segment = rng.choices(makers, WEIGHTS)[0](rng)
            out.write(segment[:remaining])
            remaining -= len(segment)


if __name__ == "__main__":
    main()
