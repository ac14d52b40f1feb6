#!/usr/bin/env python3
"""Writes a file that compresses like an Outlook data file: mail text, HTML
mail and already-compressed attachments, in a fixed, seeded mix.

usage: make_mailstore_data.py OUTPUT SIZE_MIB [SEED]
"""
import random
import sys
import zlib

SEGMENT = 256 * 1024

WORDS = ("the meeting project report attached please regards thanks invoice "
         "customer order delivery schedule budget review draft final update "
         "monday tuesday friday office team manager contract signed quarter "
         "sales figures forecast travel hotel flight confirm question answer "
         "Serravel backup restore Outlook calendar contact message folder").split()


def text_segment(rng):
    lines = []
    size = 0
    while size < SEGMENT:
        if rng.random() < 0.1:
            line = "From: %s <%s@example.com>\r\nSubject: %s\r\n" % (
                rng.choice(WORDS).title(), rng.choice(WORDS), " ".join(rng.choices(WORDS, k=5)))
        else:
            line = " ".join(rng.choices(WORDS, k=rng.randint(4, 14))) + ".\r\n"
        lines.append(line)
        size += len(line)
    return "".join(lines).encode("utf-16-le")[:SEGMENT]


def html_segment(rng):
    parts = []
    size = 0
    while size < SEGMENT:
        tag = rng.choice(("p", "div", "span", "td", "li"))
        part = '<%s style="font-family:Calibri;color:#%06x">%s</%s>\n' % (
            tag, rng.randrange(1 << 24), " ".join(rng.choices(WORDS, k=rng.randint(3, 12))), tag)
        parts.append(part)
        size += len(part)
    return "".join(parts).encode("ascii")[:SEGMENT]


def attachment_segment(rng):
    if rng.random() < 0.5:
        return rng.randbytes(SEGMENT)
    raw = " ".join(rng.choices(WORDS, k=SEGMENT // 4)).encode("ascii")
    return (zlib.compress(raw, 9) * 8)[:SEGMENT]


def main():
    output, size_mib = sys.argv[1], int(sys.argv[2])
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20261214)
    pool = ([text_segment(rng) for _ in range(48)] + [html_segment(rng) for _ in range(24)]
            + [attachment_segment(rng) for _ in range(24)])
    # 40 % mail text, 25 % HTML, 35 % attachments
    weights = [40 / 48] * 48 + [25 / 24] * 24 + [35 / 24] * 24
    remaining = size_mib * 1024 * 1024
    with open(output, "wb") as out:
        while remaining > 0:
            segment = rng.choices(pool, weights)[0]
            out.write(segment[:remaining])
            remaining -= len(segment)


if __name__ == "__main__":
    main()
