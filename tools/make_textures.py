#!/usr/bin/env python3
"""Paints the vehicle liveries into assets/textures.

  vexl-t1 .. vexl-t5      the bike's five paint schemes (fairing, tank and tail)
  biker_t01 .. biker_t05  the rider's matching leathers and helmet

Seeded noise only, so running it again gives the same files. Usage: tools/make_textures.py [ASSET_DIR]
"""
import os
import struct
import sys
import zlib

ASSETS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b = pixel(x, y)
            rows.extend((max(0, min(255, int(r))), max(0, min(255, int(g))), max(0, min(255, int(b)))))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    full = os.path.join(ASSETS, "textures", path + ".png")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as out:
        out.write(png)


# A 5 by 7 font for the race numbers.
DIGITS = {
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
}

# Base, accent and trim colours of the five schemes.
SCHEMES = [
    ((200, 24, 28), (245, 245, 245), (20, 20, 22)),     # 1 red with white
    ((22, 70, 190), (250, 200, 20), (240, 240, 240)),   # 2 blue with yellow
    ((30, 150, 60), (16, 16, 18), (230, 230, 230)),     # 3 green with black
    ((240, 120, 10), (40, 30, 110), (250, 250, 250)),   # 4 orange with navy
    ((18, 18, 20), (212, 170, 50), (200, 30, 30)),      # 5 black with gold
]


def in_digit(digit, x, y, left, top, cell):
    col = (x - left) // cell
    row = (y - top) // cell
    if 0 <= col < 5 and 0 <= row < 7 and x >= left and y >= top:
        return DIGITS[digit][row][col] == "1"
    return False


def bike_livery(number, scheme):
    base, accent, trim = scheme
    size = 128

    def pixel(x, y):
        # A broad diagonal accent band with trim pinstripes on either side.
        d = (x + y) % 128
        colour = base
        if 40 <= d < 72:
            colour = accent
        elif 36 <= d < 40 or 72 <= d < 76:
            colour = trim
        # The race number on a round plate in the middle.
        dx, dy = x - 64, y - 64
        if dx * dx + dy * dy < 26 * 26:
            colour = (245, 245, 245) if number != 5 else (30, 30, 30)
            if in_digit(str(number), x, y, 49, 43, 6):
                colour = trim if number != 3 else base
        # A little sheen towards the top so the paint reads as glossy.
        shade = 1.0 + 0.12 * (1 - y / size)
        return tuple(c * shade for c in colour)

    write_png("vexl-t%d" % number, size, size, pixel)


def rider_livery(number, scheme):
    base, accent, trim = scheme
    size = 128

    def pixel(x, y):
        colour = base
        # Side stripes along the limbs and a chest band.
        if 52 <= x < 76:
            colour = accent
        if 48 <= x < 52 or 76 <= x < 80:
            colour = trim
        if 20 <= y < 30:
            colour = accent
        # Padding seams.
        if y % 32 == 0:
            colour = tuple(c * 0.7 for c in colour)
        return colour

    write_png("biker_t0%d" % number, size, size, pixel)


def main():
    for i, scheme in enumerate(SCHEMES, start=1):
        bike_livery(i, scheme)
        rider_livery(i, scheme)


if __name__ == "__main__":
    main()
