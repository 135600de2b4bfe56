#!/usr/bin/env python3
"""Writes the menu layout scenes that LoadLevel jumps between, each a small screen of the
shell's artwork with a bar of buttons to the other four and back to the game:

    01_Title      the title screen's layout: logo, start (on to the play screen), side buttons
    02_Play       the race screen's layout: the banner, the dial, the touch buttons and the pause card
    03_Stage      the stage choice: the four tracks, each leading on to the play screen
    04_Endpopup   the result card with its entrance, its turning rays and its two stars
    05_Animation  the shell's moving pieces: the sweeping bars, the loading wheel and stars

    tools/make_layout_scenes.py assets/scenes

Positions are units of the 2D toolkit's root (the 1280x720 reference screen, centred, y up).
"""
import json
import sys
from pathlib import Path

BOLD = "DejaVuSans-Bold"
INK = [0.08, 0.09, 0.14, 1]
GOLD = [1, 0.82, 0.2, 1]
WHITE = [1, 1, 1, 1]
ROOT = "Layout UI"
# caption, LoadLevel operation, scene it leads to
JUMPS = [("TITLE", "LoadTitle", "01_Title"), ("PLAY", "LoadPlay", "02_Play"), ("STAGE", "LoadStage", "03_Stage"),
         ("END POPUP", "LoadEndpopup", "04_Endpopup"), ("ANIMATION", "LoadAnimation", "05_Animation")]


def node(name, pos=None, components=None, children=None, scale=None, active=None):
    o = {"name": name}
    if pos is not None:
        o["position"] = [pos[0], pos[1], 0]
    if scale is not None:
        o["scale"] = [scale[0], scale[1], 1]
    if active is not None:
        o["active"] = active
    o["components"] = components or []
    if children:
        o["children"] = children
    return o


def sprite(name, picture, pos, depth=10, size=None, **more):
    s = {"type": "Sprite2D", "depth": depth, "spriteName": picture}
    if size:
        s["width"], s["height"] = size
    s.update(more)
    return node(name, pos, [s])


def label(name, text, pos, size, depth=12, color=WHITE):
    return node(name, pos, [{"type": "Label2D", "text": text, "fontSize": size, "font": BOLD, "color": color,
                             "depth": depth}])


def tappable(o, target, operation):
    """Makes a drawn object a button that calls `operation` on the object at `target`."""
    o["components"] += [{"type": "BoxCollider2D"}, {"type": "Button", "onClickCalls": [
        {"target": target, "operation": operation}]}]
    return o


def jump(o, operation):
    return tappable(o, "Layout", operation)


def nav_bar(here):
    buttons = []
    entries = [(caption, op) for caption, op, scene in JUMPS if scene != here] + [("GAME", None)]
    for i, (caption, op) in enumerate(entries):
        name = caption.title().replace(" ", "")
        b = sprite(name, "hud_menu_button", (200 * i - 100 * (len(entries) - 1), -310), 20, (190, 56))
        b["children"] = [label("Label", caption, (0, 0), 22, 21, INK)]
        if op:
            jump(b, op)
        else:
            b["components"].append({"type": "SceneButton", "sceneName": "Game"})
            tappable(b, f"{ROOT}/Nav Bar/{name}", "OnClick")
        buttons.append(b)
    return node("Nav Bar", children=buttons)


def title_layout():
    return [
        sprite("title", "menu_English", (0, 170)),
        jump(sprite("btn_start", "start_English", (0, -130), 12), "LoadPlay"),
        sprite("Prev", "arrow_prev", (-330, 10), 12),
        sprite("Next", "arrow_next", (330, 10), 12),
        sprite("btn_score", "icon_leaderboard", (-560, 290), 12),
        sprite("btn_settings", "icon_settings", (560, 290), 12),
        sprite("btn_more", "moregames_en", (-470, -150), 12),
    ]


def pause_popup():
    """The race screen's pause: its button opens the pause card over a veil that fades in, and
    time stands still; the card's play button closes it and time runs again."""
    button = tappable(sprite("pause", "icon_pause", (570, 290), 12), f"{ROOT}/pause", "PopupOpen")
    button["components"].append({"type": "ButtonPause", "popUp": f"{ROOT}/Pause Popup", "fadeImage": f"{ROOT}/Veil"})
    veil = sprite("Veil", "popup_veil", (0, 0), 30, (2560, 1440), color=[0, 0, 0, 0])
    card = node("Pause Popup", (0, 20), [{"type": "Sprite2D", "depth": 31, "spriteName": "popup_bg"}], [
        label("Paused", "PAUSED", (0, 110), 56, 40, GOLD),
        tappable(sprite("btn_play", "icon_play", (0, -90), 40, (110, 110)), f"{ROOT}/pause", "PopupClose"),
    ], active=False)
    return [button, veil, card]


def play_layout():
    return [
        sprite("Race Info", "hud_banner", (0, 300), 10),
        label("Race Info Text", "Lap 1/3    Pos 1/4", (20, 300), 30),
        *pause_popup(),
        sprite("Dial", "hud_dial", (0, -140), 10),
        sprite("Needle", "hud_needle", (0, -140), 11, pivot=[1, 0.5]),
        sprite("Steer Left", "btn_left", (-560, -170), 12),
        sprite("Steer Right", "btn_right", (-410, -170), 12),
        sprite("Brake", "btn_brake", (410, -170), 12),
        sprite("Gas", "btn_gas", (560, -170), 12),
        sprite("Nitro", "btn_nitro", (560, -20), 12),
    ]


def stage_layout():
    stages = [label("Heading", "STAGE", (0, 280), 56, color=GOLD)]
    for i, track in enumerate(["Harbour", "Twisty", "Fast", "Hills"]):
        x = -450 + 300 * i
        stages.append(jump(sprite(track, "track_" + track, (x, 60), 10, (260, 146)), "LoadPlay"))
        stages.append(label(track + " Name", track, (x, -40), 32))
    return stages


def stars(parent):
    """Two stars, hidden until the star manager shows them one after the other."""
    hidden = [dict(sprite(name, "star", (x, 178), 41), active=False) for name, x in (("star_01", -272), ("star_02", 272))]
    return hidden, {"type": "starManager", "starObj01": f"{parent}/star_01", "starObj02": f"{parent}/star_02"}


def endpopup_layout():
    card = f"{ROOT}/Endpopup"
    star_objects, star_manager = stars(card)
    rays = node("fx_effect", (0, 20), [{"type": "Sprite2D", "depth": 30, "spriteName": "fx_rays", "width": 760,
                                        "height": 760}, star_manager], scale=(0.2, 0.2))
    return [node("Endpopup", (0, 30), [
        {"type": "Sprite2D", "depth": 31, "spriteName": "popup_bg"},
        {"type": "FxParticle", "endPopup": card, "fxEffect": f"{card}/fx_effect"},
    ], [
        rays,
        label("Label - Highscore", "YOU WIN!", (0, 168), 56, 40, GOLD),
        label("Label - Score Text", "BEST TIME:", (0, 80), 30, 40),
        label("Label - End Score", "00:50:29", (0, 20), 60, 40),
        jump(sprite("btn_replay", "icon_replay", (-150, -145), 40, (110, 110)), "LoadPlay"),
        jump(sprite("btn_next", "icon_play", (150, -145), 40, (110, 110)), "LoadStage"),
        *star_objects,
    ], scale=(0.3, 0.3))]


def bar(parent, name, colour, y):
    return node(name, (0, y), [{"type": "Slider2D", "value": 0, "foreground": f"{parent}/{name}/fill"}], [
        sprite("track", "bar_track", (0, 0), 16),
        sprite("fill", colour, (0, 0), 17, imageType="Filled", fillMethod="Horizontal"),
    ])


def animation_layout():
    bars = f"{ROOT}/bars"
    colours = [("green", "bar_green"), ("yellow", "bar_yellow"), ("red", "bar_red"), ("orange", "bar_orange"),
               ("loading", "bar_blue")]
    wheel_turn = {"type": "Animator", "states": [
        {"name": "Turn", "loop": True, "clip": {"name": "turn", "length": 0.8, "wrapMode": "Loop", "tracks": [
            {"path": "", "property": "rotation",
             "keys": [[0, [0, 0, 0]], [0.2, [0, 0, -90]], [0.4, [0, 0, -180]], [0.6, [0, 0, -270]],
                      [0.8, [0, 0, -360]]]}]}}]}
    star_objects, star_manager = stars(ROOT)
    return [
        label("Heading", "ANIMATION", (0, 280), 56, color=GOLD),
        node("bars", (-180, 50), [{"type": "ProgressManager", **{
            key + "Bar": f"{bars}/{key}" for key, _ in colours}}],
            [bar(bars, key, colour, -44 * i) for i, (key, colour) in enumerate(colours)]),
        node("Wheel", (330, -10), [{"type": "Sprite2D", "depth": 12, "spriteName": "splash_wheel"}, wheel_turn]),
        node("Star Show", components=[star_manager]),
        *star_objects,
    ]


LAYOUTS = {"01_Title": title_layout, "02_Play": play_layout, "03_Stage": stage_layout,
           "04_Endpopup": endpopup_layout, "05_Animation": animation_layout}


def scene(name):
    ui = node(ROOT, components=[{"type": "SpriteRoot", "sortingOrder": 10}], children=[
        sprite("Backdrop", "splash_backdrop", (0, 0), 0, (2560, 1440)),
        *LAYOUTS[name](),
        nav_bar(name),
    ])
    return {"objects": [
        node("Layout Camera", components=[{"type": "Camera", "backgroundColor": [0.05, 0.06, 0.12, 1]}]) | {
            "position": [0, 0, -10]},
        node("Layout", components=[{"type": "LoadLevel"}]),
        ui,
    ]}


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name in LAYOUTS:
        (out / f"{name}.json").write_text(json.dumps(scene(name), indent=1, ensure_ascii=False) + "\n")
        print("wrote", out / f"{name}.json")
    return 0


if __name__ == "__main__":
    sys.exit(main())
