#!/usr/bin/env python3
"""Draws the auto-track window's button glyphs into data/: the four motor
arrows, each "On" (red) and "Off" (grey), and the two pulse polarity signs.
24 x 24 pixels, 24-bit BMP; the corner colour is the button face, which a
window may treat as transparent. Run from the repository root."""
import struct
import sys
from pathlib import Path

SIZE = 24
FACE = (192, 192, 192)
DARK = (64, 64, 64)
RED = (230, 0, 0)
GREY = (128, 128, 128)
BLACK = (0, 0, 0)


def write_bmp(path, pixels):
    row = SIZE * 3  # already a multiple of four
    data = bytearray()
    for y in reversed(range(SIZE)):  # bottom row first
        for x in range(SIZE):
            r, g, b = pixels[y][x]
            data += bytes((b, g, r))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    assert len(data) == row * SIZE
    path.write_bytes(header + info + data)


def in_right_arrow(x, y):
    cy = (SIZE - 1) / 2
    shaft = 3 <= x <= 12 and abs(y - cy) <= 2.5
    head = 11 <= x <= 21 and abs(y - cy) <= (21 - x) * 0.85
    return shaft or head


def arrow(direction, colour):
    # Each direction is the right-pointing arrow seen through a turn.
    turn = {
        "R": lambda x, y: (x, y),
        "L": lambda x, y: (SIZE - 1 - x, y),
        "U": lambda x, y: (SIZE - 1 - y, x),
        "D": lambda x, y: (y, x),
    }[direction]
    px = [[FACE] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if in_right_arrow(*turn(x, y)):
                px[y][x] = colour
            elif any(in_right_arrow(*turn(x + dx, y + dy))
                     for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
                     if 0 <= x + dx < SIZE and 0 <= y + dy < SIZE):
                px[y][x] = DARK
    return px


def pulse(positive):
    px = [[FACE] * SIZE for _ in range(SIZE)]
    low, high = 18, 5
    base, peak = (low, high) if positive else (high, low)
    for x in range(2, 22):
        level = peak if 8 <= x <= 15 else base
        px[level][x] = BLACK
    for y in range(high, low + 1):  # the two edges
        px[y][8] = BLACK
        px[y][15] = BLACK
    # The sign in the free corner.
    sy = 11 if positive else 12
    for d in range(-2, 3):
        px[sy][19 + d] = RED
        if positive:
            px[sy + d][19] = RED
    return px


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "data")
    out.mkdir(parents=True, exist_ok=True)
    for d in "RLUD":
        write_bmp(out / f"Arrow1{d}On.bmp", arrow(d, RED))
        write_bmp(out / f"Arrow1{d}Off.bmp", arrow(d, GREY))
    write_bmp(out / "PlusPulse.bmp", pulse(True))
    write_bmp(out / "MinusPulse.bmp", pulse(False))


if __name__ == "__main__":
    main()
