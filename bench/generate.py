#!/usr/bin/env python3
"""Writes deterministic DOS text for the benchmark: CR LF lines of 0 to 300
characters (some longer than a 124-byte piece), TABs and a few control
bytes, from a fixed seed."""

import random
import sys


def generate(path, size):
    rng = random.Random(1990)
    words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz0123456789")
                   for _ in range(n)) for n in range(1, 13) for _ in range(40)]
    extras = [b"\t", b"\t", b"\x0c", b"\x1bE", b"\x00"]
    # Build a few thousand distinct lines once, then deal them out in a
    # seeded order: fast, and still varied.
    lines = []
    for _ in range(4096):
        length = rng.choice([0, rng.randrange(1, 80), rng.randrange(1, 80),
                             rng.randrange(80, 124), rng.randrange(124, 301)])
        line = bytearray()
        while len(line) < length:
            if rng.random() < 0.03:
                line += rng.choice(extras)
            else:
                line += rng.choice(words) + b" "
        lines.append(bytes(line[:length]) + b"\r\n")
    with open(path, "wb") as out:
        written = 0
        block = []
        while written < size:
            line = lines[rng.randrange(len(lines))]
            block.append(line)
            written += len(line)
            if len(block) >= 4096:
                out.write(b"".join(block))
                block = []
        out.write(b"".join(block))


if __name__ == "__main__":
    generate(sys.argv[1], int(sys.argv[2]))
