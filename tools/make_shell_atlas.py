#!/usr/bin/python3
"""Draws the title, settings, pause and result artwork into one sprite atlas.

    tools/make_shell_atlas.py [OUTPUT_DIR]      (default assets/sprites; writes shell.png and shell.json)

Every picture with words comes in English, Japanese and Turkish. Needs Pillow (Debian's
python3-pil) and the DejaVu and VL Gothic fonts; the output is committed, so the game
itself never runs this.
"""
import json
import math
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter, ImageFont

LATIN_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
JAPANESE = "/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf"

ORANGE = ((255, 183, 40), (236, 92, 12))
GREEN = ((120, 222, 76), (28, 150, 52))
BLUE = ((82, 170, 255), (28, 84, 200))
RED = ((255, 110, 96), (196, 30, 38))
GREY = ((170, 176, 190), (96, 102, 118))
NAVY = ((36, 46, 78), (16, 20, 38))
INK = (24, 18, 40, 255)
WHITE = (255, 255, 255, 255)

LANGUAGES = {
    "English": {"code": "en", "subtitle": "MOTORBIKE RACING", "start": "START", "more": "MORE GAMES",
                "settings": "SETTINGS", "music": "MUSIC", "sound": "SOUND", "on": "ON", "off": "OFF",
                "share": "SHARE"},
    "Japanese": {"code": "ja", "subtitle": "バイクレース", "start": "スタート", "more": "他のゲーム",
                 "settings": "設定", "music": "音楽", "sound": "効果音", "on": "オン", "off": "オフ",
                 "share": "シェア"},
    "Turkish": {"code": "tr", "subtitle": "MOTOSİKLET YARIŞI", "start": "BAŞLA", "more": "DİĞER OYUNLAR",
                "settings": "AYARLAR", "music": "MÜZİK", "sound": "SES", "on": "AÇIK", "off": "KAPALI",
                "share": "PAYLAŞ"},
}


def font(text, size):
    """The bold Latin face, or the Japanese one where the text needs it."""
    if any(ord(c) > 0x2E80 for c in text):
        return ImageFont.truetype(JAPANESE, size)
    return ImageFont.truetype(LATIN_BOLD, size)


def gradient(size, top, bottom):
    w, h = size
    image = Image.new("RGBA", size)
    draw = ImageDraw.Draw(image)
    for y in range(h):
        t = y / max(1, h - 1)
        colour = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
        draw.line([(0, y), (w, y)], fill=colour)
    return image


def rounded_mask(size, radius, inset=0):
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([inset, inset, size[0] - 1 - inset, size[1] - 1 - inset],
                                           radius=max(0, radius - inset), fill=255)
    return mask


def pill(size, colours, radius=None, border=5, border_colour=INK, gloss=True):
    """A rounded, shaded button body with a dark rim and a soft highlight."""
    w, h = size
    radius = radius if radius is not None else h // 2
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    image.paste(Image.new("RGBA", size, border_colour), (0, 0), rounded_mask(size, radius))
    body = gradient(size, *colours)
    image.paste(body, (0, 0), rounded_mask(size, radius, border))
    if gloss:
        shine = Image.new("RGBA", size, (255, 255, 255, 0))
        ImageDraw.Draw(shine).rounded_rectangle([border + 6, border + 4, w - border - 7, h // 2],
                                                radius=max(1, radius - border - 4), fill=(255, 255, 255, 70))
        image.alpha_composite(shine)
    return image


def text_on(image, text, size, centre=None, fill=WHITE, stroke=4, stroke_fill=INK, shadow=True):
    draw = ImageDraw.Draw(image)
    face = font(text, size)
    cx, cy = centre if centre else (image.width / 2, image.height / 2)
    if shadow:
        draw.text((cx + 3, cy + 4), text, font=face, anchor="mm", fill=(0, 0, 0, 110), stroke_width=stroke,
                  stroke_fill=(0, 0, 0, 110))
    draw.text((cx, cy), text, font=face, anchor="mm", fill=fill, stroke_width=stroke, stroke_fill=stroke_fill)


def fit_size(text, size, width, smallest=22):
    """The largest font size up to `size` at which the text fits in `width` pixels (never under 22 px)."""
    while size > smallest and font(text, size).getlength(text) > width:
        size -= 2
    return size


def label_button(size, colours, text, max_text=None):
    image = pill(size, colours)
    text_on(image, text, fit_size(text, max_text or int(size[1] * 0.5), size[0] - size[1] * 0.7))
    return image


def title_logo(subtitle):
    w, h = 860, 250
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    # The word mark: a warm gradient cut out by the letters, with a dark rim and a drop shadow.
    face = ImageFont.truetype(LATIN_BOLD, 132)
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).text((w / 2, 92), "MOLTARRA", font=face, anchor="mm", fill=255)
    rim = Image.new("L", (w, h), 0)
    ImageDraw.Draw(rim).text((w / 2, 92), "MOLTARRA", font=face, anchor="mm", fill=255, stroke_width=10,
                             stroke_fill=255)
    shadow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    shadow.paste(Image.new("RGBA", (w, h), (0, 0, 0, 150)), (6, 10), rim)
    image.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(4)))
    image.paste(Image.new("RGBA", (w, h), INK), (0, 0), rim)
    image.paste(gradient((w, h), (255, 236, 120), (240, 80, 10)), (0, 0), mask)
    # A speed streak under the letters.
    streak = ImageDraw.Draw(image)
    for i, y in enumerate((158, 168)):
        streak.polygon([(90 + i * 30, y), (w - 80, y - 4), (w - 110, y + 6), (70 + i * 30, y + 8)],
                       fill=(255, 255, 255, 200 - i * 80))
    ribbon = pill((520, 70), RED, radius=18, border=4)
    text_on(ribbon, subtitle, fit_size(subtitle, 38, 470), stroke=3)
    image.alpha_composite(ribbon, ((w - 520) // 2, 176))
    return image


def overlay_box(image, box, radius, fill):
    """Blends a translucent rounded box over the picture (drawing it directly would punch a hole)."""
    layer = Image.new("RGBA", image.size, (0, 0, 0, 0))
    ImageDraw.Draw(layer).rounded_rectangle(box, radius=radius, fill=fill)
    image.alpha_composite(layer)


def settings_panel(words):
    w, h = 600, 420
    image = pill((w, h), NAVY, radius=36, border=6, border_colour=(255, 196, 60, 255), gloss=False)
    header = pill((340, 78), ORANGE, radius=24, border=5)
    text_on(header, words["settings"], fit_size(words["settings"], 42, 300))
    image.alpha_composite(header, ((w - 340) // 2, 22))
    for row, key in enumerate(("music", "sound")):
        y = 190 + row * 120
        overlay_box(image, [36, y - 46, w - 36, y + 46], 22, (255, 255, 255, 22))
        draw = ImageDraw.Draw(image)
        face = font(words[key], 40)
        draw.text((70, y), words[key], font=face, anchor="lm", fill=WHITE, stroke_width=3, stroke_fill=INK)
    return image


def knob(text, on):
    size = 120
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse([4, 8, size - 4, size - 2], fill=(0, 0, 0, 90))
    draw.ellipse([2, 2, size - 6, size - 8], fill=INK)
    body = gradient((size, size), *(GREEN if on else GREY))
    mask = Image.new("L", (size, size), 0)
    ImageDraw.Draw(mask).ellipse([8, 8, size - 12, size - 14], fill=255)
    image.paste(body, (0, 0), mask)
    text_on(image, text, fit_size(text, 34, 100), centre=(size / 2 - 2, size / 2 - 3), stroke=3)
    return image


def switch_track(on):
    # One groove along the whole track: a recess that stopped short of the rounded ends left a
    # bright cap there that read as a second knob beside the real one.
    image = pill((220, 110), GREEN if on else GREY, border=5, gloss=False)
    overlay_box(image, [12, 12, 207, 97], 43, (0, 0, 0, 60))
    return image


def icon_button(kind, size=120, colours=ORANGE):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse([3, 8, size - 3, size - 1], fill=(0, 0, 0, 90))
    draw.ellipse([0, 0, size - 5, size - 8], fill=INK)
    mask = Image.new("L", (size, size), 0)
    ImageDraw.Draw(mask).ellipse([6, 6, size - 11, size - 14], fill=255)
    image.paste(gradient((size, size), *colours), (0, 0), mask)
    c = (size - 5) / 2
    cy = (size - 8) / 2
    s = size / 120
    ink = dict(fill=WHITE, outline=INK, width=max(2, int(4 * s)))
    if kind in ("next", "prev"):
        d = 1 if kind == "next" else -1
        pts = [(c - 14 * s * d, cy - 28 * s), (c + 22 * s * d, cy), (c - 14 * s * d, cy + 28 * s),
               (c - 26 * s * d, cy + 16 * s), (c + 2 * s * d, cy), (c - 26 * s * d, cy - 16 * s)]
        draw.polygon(pts, **ink)
    elif kind == "pause":
        for dx in (-16, 6):
            draw.rounded_rectangle([c + dx * s, cy - 26 * s, c + (dx + 12) * s, cy + 26 * s], radius=4, **ink)
    elif kind == "play":
        draw.polygon([(c - 16 * s, cy - 28 * s), (c + 28 * s, cy), (c - 16 * s, cy + 28 * s)], **ink)
    elif kind == "replay":
        r = 26 * s
        draw.arc([c - r, cy - r, c + r, cy + r], 40, 320, fill=INK, width=int(16 * s))
        draw.arc([c - r, cy - r, c + r, cy + r], 40, 320, fill=WHITE, width=int(9 * s))
        tip = (c + r * math.cos(math.radians(40)), cy + r * math.sin(math.radians(40)))
        draw.polygon([(tip[0] - 16 * s, tip[1] + 2 * s), (tip[0] + 12 * s, tip[1] - 14 * s),
                      (tip[0] + 10 * s, tip[1] + 16 * s)], **ink)
    elif kind == "gear":
        for k in range(8):
            a = math.radians(k * 45)
            x, y = c + math.cos(a) * 26 * s, cy + math.sin(a) * 26 * s
            draw.ellipse([x - 9 * s, y - 9 * s, x + 9 * s, y + 9 * s], **ink)
        draw.ellipse([c - 26 * s, cy - 26 * s, c + 26 * s, cy + 26 * s], **ink)
        draw.ellipse([c - 10 * s, cy - 10 * s, c + 10 * s, cy + 10 * s], fill=colours[1], outline=INK,
                     width=max(2, int(4 * s)))
    elif kind == "close":
        for a in (45, -45):
            dx, dy = math.cos(math.radians(a)) * 26 * s, math.sin(math.radians(a)) * 26 * s
            draw.line([(c - dx, cy - dy), (c + dx, cy + dy)], fill=INK, width=int(20 * s))
            draw.line([(c - dx, cy - dy), (c + dx, cy + dy)], fill=WHITE, width=int(11 * s))
    elif kind == "podium":
        for dx, height in ((-30, 26), (-10, 44), (10, 34)):
            draw.rectangle([c + dx * s, cy + 24 * s - height * s, c + (dx + 20) * s, cy + 24 * s], **ink)
        draw.polygon([(c, cy - 34 * s), (c + 5 * s, cy - 26 * s), (c - 5 * s, cy - 26 * s)], fill=WHITE)
    return image


def end_popup_panel():
    w, h = 660, 460
    image = pill((w, h), NAVY, radius=40, border=7, border_colour=(255, 196, 60, 255), gloss=False)
    overlay_box(image, [30, 140, w - 30, 330], 26, (255, 255, 255, 26))
    return image


def rays():
    size = 600
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    c = size / 2
    for k in range(16):
        a0, a1 = math.radians(k * 22.5 - 5), math.radians(k * 22.5 + 5)
        draw.polygon([(c, c), (c + math.cos(a0) * c, c + math.sin(a0) * c), (c + math.cos(a1) * c, c + math.sin(a1) * c)],
                     fill=(255, 214, 90, 110))
    glow = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    ImageDraw.Draw(glow).ellipse([c - 150, c - 150, c + 150, c + 150], fill=(255, 240, 170, 120))
    image.alpha_composite(glow.filter(ImageFilter.GaussianBlur(40)))
    return image


def knockout_sign():
    size = 200
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    pts = [(size / 2 + math.cos(math.radians(22.5 + k * 45)) * 92, size / 2 + math.sin(math.radians(22.5 + k * 45)) * 92)
           for k in range(8)]
    draw.polygon(pts, fill=WHITE, outline=INK)
    inner = [(size / 2 + math.cos(math.radians(22.5 + k * 45)) * 80, size / 2 + math.sin(math.radians(22.5 + k * 45)) * 80)
             for k in range(8)]
    draw.polygon(inner, fill=(210, 30, 36, 255))
    text_on(image, "KO", 78, stroke=4)
    return image


def sprites():
    out = {}
    for language, words in LANGUAGES.items():
        code = words["code"]
        out["menu_" + language] = title_logo(words["subtitle"])
        out["start_" + language] = label_button((380, 130), GREEN, words["start"], 64)
        out["moregames_" + code] = label_button((300, 100), BLUE, words["more"], 36)
        out["settings_" + language + "@sprite"] = settings_panel(words)
        out["toggle_on_" + code] = knob(words["on"], True)
        out["toggle_off_" + code] = knob(words["off"], False)
        if code != "ja":
            out["share_" + code] = label_button((260, 100), BLUE, words["share"], 40)
    out["on_bg@sprite"] = switch_track(True)
    out["off_bg@sprite"] = switch_track(False)
    out["arrow_next"] = icon_button("next", 130)
    out["arrow_prev"] = icon_button("prev", 130)
    out["icon_settings"] = icon_button("gear", 120, BLUE)
    out["icon_leaderboard"] = icon_button("podium", 120, BLUE)
    out["icon_pause"] = icon_button("pause", 120, GREY)
    out["icon_play"] = icon_button("play", 160, GREEN)
    out["icon_replay"] = icon_button("replay", 160, ORANGE)
    out["icon_close"] = icon_button("close", 110, RED)
    out["popup_bg"] = end_popup_panel()
    out["fx_rays"] = rays()
    out["sign_ko"] = knockout_sign()
    return out


def pack(images, width=2048, padding=2):
    order = sorted(images, key=lambda n: -images[n].height)
    x = y = shelf = 0
    places = {}
    for name in order:
        im = images[name]
        if x + im.width > width:
            x, y, shelf = 0, y + shelf + padding, 0
        places[name] = (x, y)
        x += im.width + padding
        shelf = max(shelf, im.height)
    height = 1
    while height < y + shelf:
        height *= 2
    return places, height


def write_atlas(images, out_dir, name):
    """Packs the pictures into NAME.png and writes where each one is into NAME.json."""
    places, height = pack(images)
    atlas = Image.new("RGBA", (2048, height), (0, 0, 0, 0))
    entries = []
    for sprite in sorted(images):
        x, y = places[sprite]
        atlas.alpha_composite(images[sprite], (x, y))
        entries.append({"name": sprite, "x": x, "y": y, "w": images[sprite].width, "h": images[sprite].height})
    atlas.save(out_dir / (name + ".png"), optimize=True)
    (out_dir / (name + ".json")).write_text(json.dumps({"image": name + ".png", "sprites": entries}, indent=1) + "\n")
    print(f"{len(entries)} sprites in {out_dir / (name + '.png')} (2048x{height})")


def main():
    write_atlas(sprites(), Path(sys.argv[1] if len(sys.argv) > 1 else "assets/sprites"), "shell")


if __name__ == "__main__":
    main()
