#!/usr/bin/python3
"""Draws the splash, loading screen, title popups and result card decorations into one atlas.

    tools/make_popup_atlas.py [OUTPUT_DIR]      (default assets/sprites; writes popups.png and popups.json)

Uses the drawing helpers of make_shell_atlas.py, so both atlases share one look. The loading
picture comes in every language the game names; the panels speak in pictures and numbers.
Needs Pillow (Debian's python3-pil) and the DejaVu and VL Gothic fonts; the output is
committed, so the game itself never runs this.
"""
import math
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_shell_atlas import (BLUE, GREEN, GREY, INK, NAVY, ORANGE, RED, WHITE, fit_size,  # noqa: E402
                              gradient, icon_button, overlay_box, pill, text_on, write_atlas)

GOLD = ((255, 226, 110), (236, 150, 20))
YELLOW = ((255, 240, 110), (226, 196, 20))
DIM = ((130, 134, 146), (84, 88, 100))
RIM = (255, 196, 60, 255)

LOADING = {
    "English": "LOADING...", "Japanese": "ロード中...", "Turkish": "YÜKLENİYOR...", "French": "CHARGEMENT...",
    "German": "LADEN...", "Spanish": "CARGANDO...", "Italian": "CARICAMENTO...", "Portuguese": "CARREGANDO...",
    "Dutch": "LADEN...", "Polish": "ŁADOWANIE...", "Swedish": "LADDAR...", "Norwegian": "LASTER...",
    "Danish": "INDLÆSER...", "Finnish": "LADATAAN...", "Czech": "NAČÍTÁNÍ...", "Hungarian": "BETÖLTÉS...",
    "Romanian": "SE ÎNCARCĂ...", "Indonesian": "MEMUAT...", "Vietnamese": "ĐANG TẢI...", "Icelandic": "HLEÐ...",
    "Greek": "ΦΟΡΤΩΣΗ...", "Russian": "ЗАГРУЗКА...", "Ukrainian": "ЗАВАНТАЖЕННЯ...", "Bulgarian": "ЗАРЕЖДАНЕ...",
}


def wheel(size, colours=GREY, spokes=6):
    """A motorbike wheel: tyre, rim and spokes, drawn to turn."""
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    c = size / 2
    draw.ellipse([2, 2, size - 3, size - 3], fill=INK)
    draw.ellipse([size * 0.16, size * 0.16, size * 0.84, size * 0.84], fill=colours[1])
    draw.ellipse([size * 0.22, size * 0.22, size * 0.78, size * 0.78], fill=(28, 30, 44, 255))
    for k in range(spokes):
        a = math.radians(k * 360 / spokes)
        draw.line([(c, c), (c + math.cos(a) * size * 0.3, c + math.sin(a) * size * 0.3)], fill=colours[0],
                  width=max(3, size // 14))
    draw.ellipse([c - size * 0.09, c - size * 0.09, c + size * 0.09, c + size * 0.09], fill=colours[0], outline=INK,
                 width=3)
    # A bright notch on the tyre, so the turning shows.
    draw.arc([4, 4, size - 5, size - 5], 300, 340, fill=(255, 196, 60, 255), width=max(4, size // 12))
    return image


def chequer(size, cells=6):
    image = Image.new("RGBA", size, WHITE)
    draw = ImageDraw.Draw(image)
    cw = size[0] / cells
    rows = int(size[1] / cw) + 1
    for row in range(rows):
        for col in range(cells):
            if (row + col) % 2:
                draw.rectangle([col * cw, row * cw, (col + 1) * cw, (row + 1) * cw], fill=INK)
    return image


def splash_emblem():
    """The splash's emblem: a wheel in a gold ring over a chequered flag."""
    size = 360
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    glow = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    ImageDraw.Draw(glow).ellipse([20, 20, size - 20, size - 20], fill=(255, 190, 60, 150))
    image.alpha_composite(glow.filter(ImageFilter.GaussianBlur(18)))
    ring = Image.new("L", (size, size), 0)
    ImageDraw.Draw(ring).ellipse([30, 30, size - 30, size - 30], fill=255)
    image.paste(Image.new("RGBA", (size, size), INK), (0, 0), ring)
    inner = Image.new("L", (size, size), 0)
    ImageDraw.Draw(inner).ellipse([40, 40, size - 40, size - 40], fill=255)
    image.paste(gradient((size, size), *GOLD), (0, 0), inner)
    flag = Image.new("L", (size, size), 0)
    ImageDraw.Draw(flag).ellipse([62, 62, size - 62, size - 62], fill=255)
    image.paste(chequer((size, size), 9), (0, 0), flag)
    spin = wheel(190, GREY, 8)
    image.alpha_composite(spin, ((size - 190) // 2, (size - 190) // 2))
    return image


def backdrop():
    """The splash's night sky: deep blue falling to ink, with faint speed streaks."""
    w, h = 320, 180
    image = gradient((w, h), (34, 42, 86), (8, 9, 20))
    streaks = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(streaks)
    for k in range(9):
        y = 18 + k * 19
        draw.line([(0, y + 30), (w, y - 30)], fill=(120, 150, 255, 18 + 4 * (k % 3)), width=3)
    image.alpha_composite(streaks.filter(ImageFilter.GaussianBlur(2)))
    return image


def loading_picture(text):
    image = pill((560, 110), BLUE, radius=30, border=5)
    text_on(image, text, fit_size(text, 52, 500), stroke=4)
    return image


def panel(size=(640, 480)):
    image = pill(size, NAVY, radius=36, border=6, border_colour=RIM, gloss=False)
    overlay_box(image, [28, 110, size[0] - 28, size[1] - 28], 24, (255, 255, 255, 18))
    return image


def veil():
    return Image.new("RGBA", (8, 8), (6, 8, 22, 170))


def heart(size, colours):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    mask = Image.new("L", (size, size), 0)
    draw = ImageDraw.Draw(mask)
    r = size * 0.26
    draw.ellipse([size * 0.5 - 2 * r + 2, size * 0.18, size * 0.5 + 2, size * 0.18 + 2 * r], fill=255)
    draw.ellipse([size * 0.5 - 2, size * 0.18, size * 0.5 + 2 * r - 2, size * 0.18 + 2 * r], fill=255)
    draw.polygon([(size * 0.5 - 2 * r + 4, size * 0.18 + r * 1.25), (size * 0.5 + 2 * r - 4, size * 0.18 + r * 1.25),
                  (size * 0.5, size * 0.9)], fill=255)
    rim = mask.filter(ImageFilter.MaxFilter(7))
    image.paste(Image.new("RGBA", (size, size), INK), (0, 0), rim)
    image.paste(gradient((size, size), *colours), (0, 0), mask)
    shine = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    ImageDraw.Draw(shine).ellipse([size * 0.3, size * 0.28, size * 0.42, size * 0.4], fill=(255, 255, 255, 150))
    image.alpha_composite(shine)
    return image


def coins(size, colours):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    for k, (dx, dy) in enumerate(((0.08, 0.38), (0.34, 0.2), (0.26, 0.46))):
        box = [size * dx, size * dy, size * dx + size * 0.5, size * dy + size * 0.5]
        draw.ellipse(box, fill=INK)
        inner = [box[0] + 5, box[1] + 5, box[2] - 5, box[3] - 5]
        draw.ellipse(inner, fill=colours[1])
        draw.ellipse([inner[0] + 6, inner[1] + 6, inner[2] - 6, inner[3] - 6], fill=colours[0])
        text_on(image, "$", int(size * 0.24), centre=((box[0] + box[2]) / 2, (box[1] + box[3]) / 2), stroke=2,
                shadow=False)
    return image


def badge(number, colours=RED, size=60):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse([0, 0, size - 1, size - 1], fill=WHITE)
    mask = Image.new("L", (size, size), 0)
    ImageDraw.Draw(mask).ellipse([5, 5, size - 6, size - 6], fill=255)
    image.paste(gradient((size, size), *colours), (0, 0), mask)
    text_on(image, str(number), int(size * 0.55), stroke=3, shadow=False)
    return image


def count_pill(number):
    image = pill((90, 54), ORANGE, border=4)
    text_on(image, str(number), 34, stroke=3, shadow=False)
    return image


def round_icon(kind, size=120, colours=BLUE):
    """A round title button (the look of the shell atlas's icons) holding a heart, coins, a letter or a cup."""
    image = icon_button("none", size, colours)
    c, cy = (size - 5) / 2, (size - 8) / 2
    draw = ImageDraw.Draw(image)
    s = size / 120
    if kind == "letter":
        box = [c - 32 * s, cy - 22 * s, c + 32 * s, cy + 22 * s]
        draw.rectangle(box, fill=WHITE, outline=INK, width=int(4 * s))
        draw.line([(box[0], box[1]), (c, cy + 4 * s), (box[2], box[1])], fill=INK, width=int(4 * s))
    elif kind == "cup":
        draw.polygon([(c - 26 * s, cy - 28 * s), (c + 26 * s, cy - 28 * s), (c + 18 * s, cy + 2 * s),
                      (c - 18 * s, cy + 2 * s)], fill=(255, 214, 80, 255), outline=INK)
        draw.arc([c - 40 * s, cy - 26 * s, c - 12 * s, cy], 90, 270, fill=INK, width=int(5 * s))
        draw.arc([c + 12 * s, cy - 26 * s, c + 40 * s, cy], 270, 90, fill=INK, width=int(5 * s))
        draw.rectangle([c - 5 * s, cy + 2 * s, c + 5 * s, cy + 16 * s], fill=(255, 214, 80, 255), outline=INK)
        draw.rectangle([c - 20 * s, cy + 16 * s, c + 20 * s, cy + 26 * s], fill=(255, 214, 80, 255), outline=INK)
    elif kind == "help":
        text_on(image, "?", int(70 * s), centre=(c, cy), stroke=4, shadow=False)
    return image


def row(colours, size=(540, 110)):
    image = pill(size, colours, radius=26, border=4, gloss=colours != DIM)
    return image


def gift_row(item, amount, dim):
    """A message row: the gift's picture and its amount."""
    image = row(DIM if dim else BLUE)
    picture = heart(86, DIM if dim else RED) if item == "heart" else coins(86, DIM if dim else GOLD)
    image.alpha_composite(picture, (24, 12))
    text_on(image, amount, 54, centre=(300, 55), stroke=4, fill=(220, 220, 220, 255) if dim else WHITE)
    letter = round_icon("letter", 80, GREY if dim else GREEN)
    image.alpha_composite(letter, (440, 16))
    return image


def progress_mark(done_parts, dim):
    """An achievement's progress: three steps, the done ones lit."""
    w, h = 240, 44
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    for k in range(3):
        lit = k < done_parts
        colours = (DIM if dim else GREEN) if lit else ((60, 64, 80), (40, 44, 58))
        step = pill((74, 40), colours, radius=14, border=4, gloss=lit and not dim)
        image.alpha_composite(step, (k * 82, 2))
    return image


def star(size=110):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    c = size / 2
    pts = []
    for k in range(10):
        r = size * (0.48 if k % 2 == 0 else 0.2)
        a = math.radians(-90 + k * 36)
        pts.append((c + math.cos(a) * r, c + math.sin(a) * r + 3))
    mask = Image.new("L", (size, size), 0)
    ImageDraw.Draw(mask).polygon(pts, fill=255)
    image.paste(Image.new("RGBA", (size, size), INK), (0, 0), mask.filter(ImageFilter.MaxFilter(7)))
    inner = mask.filter(ImageFilter.MinFilter(3))
    image.paste(gradient((size, size), *GOLD), (0, 0), inner)
    return image


def bar_track():
    return pill((420, 34), ((40, 44, 60), (24, 26, 38)), radius=14, border=4, gloss=False)


def bar_fill(colours):
    return pill((420, 34), colours, radius=14, border=4)


def key_cap(text, width=110):
    image = pill((width, 84), ((245, 245, 250), (190, 194, 206)), radius=16, border=5)
    text_on(image, text, fit_size(text, 40, width - 24), fill=INK, stroke=0, shadow=False)
    return image


def pictogram(kind, size=84):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    c = size / 2
    ink = dict(outline=INK, width=4)
    if kind == "throttle":
        for k in range(3):
            y = 18 + k * 18
            draw.polygon([(c - 26, y + 14), (c, y), (c + 26, y + 14), (c + 26, y + 24), (c, y + 10), (c - 26, y + 24)],
                         fill=(120, 222, 76, 255), **ink)
    elif kind == "brake":
        draw.rounded_rectangle([12, 24, size - 12, size - 24], radius=8, fill=(236, 60, 50, 255), **ink)
    elif kind == "steer":
        draw.arc([10, 14, size - 10, size + 30], 200, 340, fill=INK, width=12)
        draw.arc([10, 14, size - 10, size + 30], 200, 340, fill=WHITE, width=6)
        for x, d in ((14, -1), (size - 14, 1)):
            draw.polygon([(x + 10 * d, 30), (x - 8 * d, 22), (x - 2 * d, 44)], fill=WHITE, **ink)
    elif kind == "nitro":
        draw.polygon([(c, 6), (c + 24, 44), (c + 14, size - 8), (c - 14, size - 8), (c - 24, 44)],
                     fill=(255, 150, 30, 255), **ink)
        draw.polygon([(c, 34), (c + 10, 54), (c, size - 14), (c - 10, 54)], fill=(255, 240, 120, 255))
    elif kind == "back":
        draw.ellipse([8, 22, size - 8, size - 22], fill=WHITE, **ink)
        draw.ellipse([c - 12, c - 12, c + 12, c + 12], fill=INK)
    elif kind == "camera":
        draw.rounded_rectangle([8, 24, size - 20, size - 20], radius=6, fill=(82, 170, 255, 255), **ink)
        draw.polygon([(size - 22, c - 2), (size - 6, c - 14), (size - 6, c + 10)], fill=(82, 170, 255, 255), **ink)
    return image


def help_panel():
    image = panel((700, 500))
    header = round_icon("help", 100, ORANGE)
    image.alpha_composite(header, ((700 - 100) // 2, 12))
    rows = [("↑", "throttle"), ("↓", "brake"), ("← →", "steer"), ("SHIFT", "nitro"), ("C", "back"), ("V", "camera")]
    for k, (key, kind) in enumerate(rows):
        col, line = k % 2, k // 2
        x, y = 60 + col * 320, 130 + line * 116
        cap = key_cap(key, 150 if len(key) > 1 else 100)
        image.alpha_composite(cap, (x, y))
        image.alpha_composite(pictogram(kind), (x + 170, y))
    return image


def sprites():
    out = {}
    out["splash_backdrop"] = backdrop()
    out["splash_emblem"] = splash_emblem()
    out["splash_wheel"] = wheel(110, GREY, 6)
    for language, text in LOADING.items():
        out["loading_" + language] = loading_picture(text)
    out["popup_veil"] = veil()
    out["panel_bg"] = panel()
    out["icon_messages"] = round_icon("letter")
    out["icon_achievements"] = round_icon("cup")
    out["icon_help"] = round_icon("help", 120, ORANGE)
    out["icon_messages_big"] = round_icon("letter", 100, GREEN)
    out["icon_achievements_big"] = round_icon("cup", 100, GREEN)
    for n in (1, 2):
        out[f"message_alram_0{n}@sprite"] = badge(n)
        out[f"achivement_alram_0{n}@sprite"] = badge(n, ORANGE)
        out[f"count_0{n}@sprite"] = count_pill(n)
    out["heart_normal"] = heart(90, RED)
    out["heart_dim"] = heart(90, DIM)
    out["coins_normal"] = coins(90, GOLD)
    out["coins_dim"] = coins(90, DIM)
    out["row_normal"] = row(BLUE)
    out["row_dim"] = row(DIM)
    out["gift_heart_normal"] = gift_row("heart", "+1", False)
    out["gift_heart_dim"] = gift_row("heart", "+1", True)
    out["gift_coins_normal"] = gift_row("coins", "+500", False)
    out["gift_coins_dim"] = gift_row("coins", "+500", True)
    out["progress_2_of_3"] = progress_mark(2, False)
    out["progress_2_of_3_dim"] = progress_mark(2, True)
    out["progress_1_of_3"] = progress_mark(1, False)
    out["progress_1_of_3_dim"] = progress_mark(1, True)
    out["star"] = star()
    out["bar_track"] = bar_track()
    for name, colours in (("green", GREEN), ("yellow", YELLOW), ("red", RED), ("orange", ORANGE), ("blue", BLUE)):
        out["bar_" + name] = bar_fill(colours)
    out["help_panel"] = help_panel()
    return out


def main():
    write_atlas(sprites(), Path(sys.argv[1] if len(sys.argv) > 1 else "assets/sprites"), "popups")


if __name__ == "__main__":
    main()
