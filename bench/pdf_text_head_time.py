#!/usr/bin/env python3
"""Head time of ESC/P streams, estimated from the head's passes.

Reads each stream given, counts the passes its head makes (a line of text,
a bit-image band) and how far each carries the head, and prices them with
a model of a 9-pin head:

  text, draft          22 in/s   (264 characters a second at 12 cpi)
  text, NLQ             4.5 in/s (54 characters a second at 12 cpi)
  ESC * 0 (60 dpi)     22 in/s
  ESC * 1 (120 dpi)    11 in/s   (pins fire at draft's rate)
  ESC * 3 (240 dpi)     5.5 in/s, one way (ESC U 1): the return as long
  each pass's feed      0.02 s

The speeds are a model, not measurements; the ratio between two streams
of one page is what it is for.

usage: pdf_text_head_time.py FILE...
"""
import sys

SPEED = {"draft": 22.0, "nlq": 4.5, 0: 22.0, 1: 11.0, 2: 11.0, 3: 5.5}
SPEED.update({k: 22.0 for k in range(4, 40)})
DPI = {0: 60, 1: 120, 2: 120, 3: 240}
FEED_S = 0.02


def passes(data):
    """(kind, inches carried) for each pass of the head."""
    out = []
    nlq = False
    pitch_in = 0.1
    col_in = 0.0       # the head's place on the line
    line = None        # [kind, last inch printed] of the current line
    i = 0

    def end_line():
        nonlocal line
        if line is not None:
            out.append(tuple(line))
        line = None

    def printed(kind, inches):
        nonlocal line
        if line is None:
            line = [kind, inches]
        else:
            # The slowest of what the line holds sets the pass's speed.
            if SPEED[kind] < SPEED[line[0]]:
                line[0] = kind
            line[1] = max(line[1], inches)

    while i < len(data):
        b = data[i]
        if b == 0x1B and i + 1 < len(data):
            c = data[i + 1]
            if c == ord("*") and i + 4 < len(data):
                m, n = data[i + 2], data[i + 3] | data[i + 4] << 8
                col_in += n / DPI.get(m, 60)
                printed(m, col_in)
                i += 5 + n
                continue
            if c == ord("$") and i + 3 < len(data):
                col_in = (data[i + 2] | data[i + 3] << 8) / 60
                i += 4
                continue
            if c == ord("x") and i + 2 < len(data):
                nlq = data[i + 2] in (1, 0x31)
                i += 3
                continue
            if c in (ord("J"), ord("C"), ord("t"), ord("U"), ord("3"),
                     ord("A"), ord("l"), ord("Q"), ord("N")):
                if c == ord("J"):
                    end_line()
                i += 3 if c != ord("C") or data[i + 2] else 4
                continue
            if c == ord("P"):
                pitch_in = 0.1
            elif c == ord("M"):
                pitch_in = 1 / 12
            i += 2
            continue
        if b == 0x0F:
            pitch_in = 7 / 120 if pitch_in == 0.1 else 1 / 20
        elif b == 0x12:
            pitch_in = 0.1 if pitch_in < 0.09 and pitch_in > 0.055 else pitch_in
        elif b in (0x0D,):
            col_in = 0
        elif b in (0x0A, 0x0C):
            end_line()
            col_in = 0
        elif b >= 0x20:
            col_in += pitch_in
            if b != 0x20:
                printed("nlq" if nlq else "draft", col_in)
        i += 1
    end_line()
    return out


def seconds(ps):
    total = 0.0
    for kind, inches in ps:
        t = inches / SPEED[kind]
        if kind == 3:
            t *= 2
        total += t + FEED_S
    return total


for name in sys.argv[1:]:
    data = open(name, "rb").read()
    ps = passes(data)
    print(f"{name}: {len(data)} bytes, {len(ps)} passes, "
          f"{sum(p[1] for p in ps):.1f} in carried, {seconds(ps):.1f} s")
