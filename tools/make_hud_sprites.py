#!/usr/bin/env python3
"""Draws the race HUD's sprites into their own atlas (assets/sprites/hud.png and .json).

    tools/make_hud_sprites.py assets/sprites

Each sprite is a stack of filled shapes, drawn at the size it is shown at on a
1280x720 screen, so nothing is stretched. Packing and PNG writing are shared with
make_sprite_atlas.py. Only the standard library is used.
"""
import json
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_sprite_atlas import write_atlas  # noqa: E402

SAMPLES = 3  # per axis, for smooth edges


# ---- shapes: functions of a point (x right, y down, in pixels) -------------------------

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, inner, outer, start=None, end=None):
    """A ring, or the part of it from angle start to end (degrees, counter-clockwise from +x, y up)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if not inner <= d <= outer:
            return False
        if start is None:
            return True
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return (a - start) % 360 <= (end - start) % 360
    return inside


def round_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def segment(ax, ay, bx, by, half_width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half_width ** 2
    return inside


def vertical_gradient(top, bottom, h):
    return lambda x, y: [top[i] + (bottom[i] - top[i]) * y / h for i in range(4)]


# ---- drawing -----------------------------------------------------------------------

def draw(w, h, layers):
    """layers: (shape, colour) pairs, painted in order; a colour may depend on the point."""
    pixels = bytearray(w * h * 4)
    offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for oy in offsets:
                for ox in offsets:
                    px, py = x + ox, y + oy
                    r = g = b = a = 0.0
                    for shape, colour in layers:
                        if not shape(px, py):
                            continue
                        c = colour(px, py) if callable(colour) else colour
                        ca = c[3] / 255.0
                        na = ca + a * (1 - ca)
                        if na > 0:
                            r = (c[0] * ca + r * a * (1 - ca)) / na
                            g = (c[1] * ca + g * a * (1 - ca)) / na
                            b = (c[2] * ca + b * a * (1 - ca)) / na
                        a = na
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            i = (y * w + x) * 4
            if alpha > 0:
                pixels[i:i + 4] = bytes([int(acc[0] / acc[3] + 0.5), int(acc[1] / acc[3] + 0.5),
                                         int(acc[2] / acc[3] + 0.5), int(alpha * 255 + 0.5)])
    return w, h, pixels


PLATE = (12, 16, 28, 190)
PLATE_EDGE = (255, 196, 40, 255)
WHITE = (255, 255, 255, 255)
GLASS = (16, 20, 32, 170)


def plate(w, h, accent=True):
    layers = [(round_rect(0, 0, w, h, 16), PLATE)]
    if accent:
        layers.append((round_rect(0, 0, 8, h, 4), PLATE_EDGE))
    return draw(w, h, layers)


def round_button(size, rim):
    c = size / 2
    return [(circle(c, c, c - 1), GLASS), (ring(c, c, c - 6, c - 1), rim)]


def button(size, rim, icon_layers):
    return draw(size, size, round_button(size, rim) + icon_layers)


def chevrons(c, up, colour):
    s = 1 if up else -1
    layers = []
    for k in (-14, 14):
        y = c + k * s
        layers.append((polygon([(c - 30, y + 14 * s), (c, y - 16 * s), (c + 30, y + 14 * s),
                                (c + 30, y + 26 * s), (c, y - 4 * s), (c - 30, y + 26 * s)]), colour))
    return layers


def dial(size):
    c = size / 2
    layers = [(circle(c, c, c - 1), (10, 12, 20, 200)), (ring(c, c, c - 7, c - 1), (200, 205, 215, 255))]
    # The needle sweeps clockwise from 200 degrees (lower left) to -20 (lower right):
    # 180 degrees for 0 to 188 mph; the red zone covers the last fifth.
    layers.append((ring(c, c, c - 24, c - 14, -20, 16), (230, 40, 30, 255)))
    for i in range(0, 19):
        a = math.radians(200 - i * 10)
        long = i % 2 == 0
        r0 = c - (34 if long else 26)
        r1 = c - 14
        layers.append((segment(c + r0 * math.cos(a), c - r0 * math.sin(a), c + r1 * math.cos(a),
                               c - r1 * math.sin(a), 2.6 if long else 1.5), WHITE))
    return draw(size, size, layers)


def needle(w, h):
    # Points left from its pivot at the right end.
    return draw(w, h, [(polygon([(0, h / 2 - 1.5), (w - 14, 0), (w, h / 2), (w - 14, h), (0, h / 2 + 1.5)]),
                        (255, 70, 30, 255))])


def sprites():
    yield "hud_plate_rank", plate(300, 124)
    yield "hud_plate_times", plate(300, 160)
    yield "hud_plate_list", plate(300, 240)
    yield "hud_banner", draw(560, 64, [(round_rect(0, 0, 560, 64, 30), (10, 14, 26, 200)),
                                       (ring(32, 32, 26, 30, 90, 270), PLATE_EDGE)])
    # The garage's wallet: the banner's plate without its accent ring, which would show as a
    # stray arc at the left end of a shorter plate.
    yield "hud_plate_wallet", draw(300, 64, [(round_rect(0, 0, 300, 64, 30), (10, 14, 26, 200))])
    yield "hud_card", draw(560, 440, [(round_rect(0, 0, 560, 440, 28), (14, 18, 30, 235)),
                                      (round_rect(0, 0, 560, 10, 5), PLATE_EDGE)])
    yield "hud_dial", dial(260)
    yield "hud_needle", needle(112, 16)
    yield "hud_hub", draw(30, 30, [(circle(15, 15, 14), (40, 40, 48, 255)), (ring(15, 15, 10, 14), WHITE)])
    yield "hud_bar_track", draw(240, 24, [(round_rect(0, 0, 240, 24, 12), (10, 12, 20, 200))])
    yield "hud_bar_fill", draw(240, 24, [(round_rect(0, 0, 240, 24, 12),
                                          vertical_gradient((120, 230, 255, 255), (20, 110, 240, 255), 24))])
    yield "hud_menu_button", draw(300, 80, [(round_rect(0, 0, 300, 80, 22), (255, 190, 30, 255)),
                                            (round_rect(4, 4, 296, 40, 18), (255, 215, 90, 255))])
    frame = 224
    yield "hud_minimap_frame", draw(frame, frame, [
        (lambda x, y: round_rect(0, 0, frame, frame, 10)(x, y) and not round_rect(7, 7, frame - 7, frame - 7, 3)(x, y),
         (235, 238, 245, 255))])
    yield "hud_minimap_player", draw(30, 36, [(polygon([(15, 0), (30, 36), (15, 27), (0, 36)]), (255, 200, 30, 255))])

    size = 96
    c = size / 2
    rim = (235, 238, 245, 230)
    yield "btn_pause", button(size, rim, [(round_rect(c - 17, c - 20, c - 6, c + 20, 3), WHITE),
                                          (round_rect(c + 6, c - 20, c + 17, c + 20, 3), WHITE)])
    yield "btn_camera", button(size, rim, [(round_rect(c - 26, c - 14, c + 26, c + 20, 6), WHITE),
                                           (round_rect(c - 10, c - 22, c + 10, c - 10, 3), WHITE),
                                           (circle(c, c + 3, 12), GLASS), (circle(c, c + 3, 7), WHITE)])
    yield "btn_respawn", button(size, rim, [(ring(c, c, 15, 23, 110, 20), WHITE),
                                            (polygon([(c + 8, c - 30), (c + 32, c - 16), (c + 10, c - 4)]), WHITE)])
    big = 132
    b = big / 2
    steer = (235, 238, 245, 235)
    yield "btn_left", button(big, steer, [(polygon([(b - 30, b), (b + 18, b - 34), (b + 18, b + 34)]), WHITE)])
    yield "btn_right", button(big, steer, [(polygon([(b + 30, b), (b - 18, b - 34), (b - 18, b + 34)]), WHITE)])
    yield "btn_gas", button(big, (90, 230, 110, 255), chevrons(b, True, (120, 255, 140, 255)))
    yield "btn_brake", button(big, (255, 80, 70, 255), chevrons(b, False, (255, 110, 100, 255)))
    bolt = [(b + 8, b - 40), (b - 24, b + 6), (b - 2, b + 6), (b - 10, b + 40), (b + 24, b - 8), (b + 2, b - 8)]
    yield "btn_nitro", button(big, (80, 190, 255, 255), [(polygon(bolt), (120, 220, 255, 255))])


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    names, drawn = [], []
    for name, picture in sprites():
        names.append(name)
        drawn.append(picture)
    write_atlas(out, "hud", names, drawn, 2, 1024)
    return 0


if __name__ == "__main__":
    sys.exit(main())
