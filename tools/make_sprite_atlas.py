#!/usr/bin/env python3
"""Builds a sprite atlas (PNG + JSON) from a list of simple drawn shapes.

    tools/make_sprite_atlas.py tools/sprites/ui.json assets/sprites

The description names the atlas and its sprites:
    {"name": "ui", "padding": 2, "sprites": [
      {"name": "button", "size": [128, 48], "shape": "round", "radius": 12,
       "color": [255, 255, 255, 255], "outline": [40, 40, 40, 255], "outlineWidth": 3}]}
Shapes: "rect", "round" (rounded rectangle), "circle", "ring" (with "thickness"),
"triangle" (pointing right). Colours are RGBA 0..255. Only the standard library is used.
"""
import json
import math
import struct
import sys
import zlib
from pathlib import Path


def coverage(shape, w, h, x, y, sprite):
    """How much of pixel (x, y) lies inside the shape, sampled 4x4."""
    inside = 0
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
            inside += contains(shape, w, h, px, py, sprite)
    return inside / 16.0


def contains(shape, w, h, px, py, sprite, inset=0.0):
    if shape == "rect":
        return inset <= px <= w - inset and inset <= py <= h - inset
    if shape == "round":
        r = max(0.0, min(sprite.get("radius", 8), w / 2, h / 2) - inset)
        cx = min(max(px, inset + r), w - inset - r)
        cy = min(max(py, inset + r), h - inset - r)
        return inset <= px <= w - inset and inset <= py <= h - inset and (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    if shape == "circle":
        r = min(w, h) / 2 - inset
        return (px - w / 2) ** 2 + (py - h / 2) ** 2 <= r * r
    if shape == "ring":
        d = math.hypot(px - w / 2, py - h / 2)
        outer = min(w, h) / 2 - inset
        return outer - sprite.get("thickness", 6) + 2 * inset <= d <= outer
    if shape == "triangle":
        # Pointing right: the left edge is the base.
        t = px / w
        half = (1 - t) * h / 2
        return inset <= px <= w - inset and abs(py - h / 2) <= half - inset
    raise ValueError("unknown shape " + shape)


def draw(sprite):
    w, h = sprite["size"]
    shape = sprite.get("shape", "rect")
    fill = sprite.get("color", [255, 255, 255, 255])
    outline = sprite.get("outline")
    width = sprite.get("outlineWidth", 2)
    pixels = bytearray(w * h * 4)
    for y in range(h):
        for x in range(w):
            a = coverage(shape, w, h, x, y, sprite)
            if a == 0:
                continue
            colour = fill
            if outline and not contains(shape, w, h, x + 0.5, y + 0.5, sprite, inset=width):
                colour = outline
            i = (y * w + x) * 4
            pixels[i:i + 4] = bytes([colour[0], colour[1], colour[2], int(colour[3] * a + 0.5)])
    return w, h, pixels


def pack(sprites, padding, width=512):
    """Shelf packing, tallest first; returns positions and the atlas height."""
    order = sorted(range(len(sprites)), key=lambda i: -sprites[i][1])
    x = y = shelf = 0
    places = [None] * len(sprites)
    for i in order:
        w, h, _ = sprites[i]
        if x + w + padding > width:
            x, y, shelf = 0, y + shelf + padding, 0
        places[i] = (x, y)
        x += w + padding
        shelf = max(shelf, h)
    height = 1
    while height < y + shelf:
        height *= 2
    return places, height


def write_png(path, w, h, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def write_atlas(out, name, names, drawn, padding, width):
    """Packs the drawn pictures into NAME.png and writes where each one is into NAME.json."""
    places, height = pack(drawn, padding, width)
    atlas = bytearray(width * height * 4)
    entries = []
    for sprite, (w, h, pixels), (x0, y0) in zip(names, drawn, places):
        for y in range(h):
            start = ((y0 + y) * width + x0) * 4
            atlas[start:start + w * 4] = pixels[y * w * 4:(y + 1) * w * 4]
        entries.append({"name": sprite, "x": x0, "y": y0, "w": w, "h": h})
    write_png(out / (name + ".png"), width, height, atlas)
    (out / (name + ".json")).write_text(json.dumps({"image": name + ".png", "sprites": entries}, indent=1) + "\n")
    print("wrote %s (%d sprites, %dx%d)" % (out / (name + ".png"), len(entries), width, height))


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    description = json.loads(Path(sys.argv[1]).read_text())
    out = Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    name = description["name"]
    padding = description.get("padding", 2)
    drawn = [draw(s) for s in description["sprites"]]
    write_atlas(out, name, [s["name"] for s in description["sprites"]], drawn, padding, 512)
    return 0


if __name__ == "__main__":
    sys.exit(main())
