#!/usr/bin/env python3
"""Writes the race HUD's templates: assets/templates/HUD/RaceHUD.json (the HUD object
with its canvas, panels, touch buttons and the minimap camera) and
assets/templates/HUD/Player_Camera.json (the chase camera with two mounted views).

    tools/make_hud_templates.py assets/templates/HUD

Layout units are canvas units of the 1280x720 reference screen. Texts are at least
28 px (cap height about 20 px) and touch buttons at least 96 px.
"""
import json
import math
import sys
from pathlib import Path

BOLD = "DejaVuSansCondensed-Bold"
WHITE = [1, 1, 1, 1]
AMBER = [1, 0.77, 0.16, 1]
SOFT = [0.85, 0.88, 0.95, 1]
LIVE_ROWS, RESULT_ROWS = 1, 2  # text size groups of the two standings tables


def rect(anchor, pos, size, pivot=None):
    return {"type": "UiPlacement", "anchorMin": anchor, "anchorMax": anchor,
            "pivot": pivot if pivot is not None else anchor, "size": size}


def stretch():
    return {"type": "UiPlacement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}


def obj(name, components, children=None, pos=None, active=None, rotation=None):
    o = {"name": name}
    if pos is not None:
        o["position"] = [pos[0], pos[1], 0]
    if rotation is not None:
        o["rotation"] = rotation
    if active is not None:
        o["active"] = active
    o["components"] = components
    if children:
        o["children"] = children
    return o


def image(sprite, color=None, **extra):
    c = {"type": "UiImage", "sprite": sprite, "color": color or WHITE, "catchesPointer": False}
    c.update(extra)
    return c


def text(value, size, align="Left", color=None, font=BOLD):
    return {"type": "Text", "text": value, "font": font, "fontSize": size, "alignment": align,
            "color": color or WHITE, "wrap": False}


def label(name, anchor, pos, size, value, font_size, align="Left", color=None, pivot=None, ellipsis=False,
          size_group=0):
    t = text(value, font_size, align, color)
    if ellipsis:
        # Racer names may be longer than the row: the row is set smaller first (a speed trap's
        # speeds follow the name), then cut.
        t["ellipsis"] = True
        t["smallestFontSize"] = 20
    if size_group:
        # The rows of one table share their size: one long name sets them all smaller.
        t["sizeGroup"] = size_group
    return obj(name, [rect(anchor, None, size, pivot), t], pos=pos)


def blinking(label_obj):
    label_obj["components"].append({"type": "TextAlpha"})
    return label_obj


def touch_button(name, sprite, anchor, pos, size):
    return obj(name, [rect(anchor, None, [size, size]), {"type": "UiImage", "sprite": sprite, "color": WHITE},
                      {"type": "RaceButton"}], pos=pos)


def click_button(name, sprite, anchor, pos, size, calls=None):
    button = {"type": "Button"}
    if calls:
        button["onClickCalls"] = [{"target": "HUD", "operation": op} for op in calls]
    return obj(name, [rect(anchor, None, [size, size]), {"type": "UiImage", "sprite": sprite, "color": WHITE}, button],
               pos=pos)


def menu_button(name, caption, y, operation):
    return obj(name, [rect([0.5, 0.5], None, [300, 80]), {"type": "UiImage", "sprite": "hud_menu_button"},
                      {"type": "Button", "onClickCalls": [{"target": "HUD", "operation": operation}]}],
               [label("Label", [0.5, 0.5], [0, 0], [300, 80], caption, 34, "Center", [0.08, 0.09, 0.14, 1])],
               pos=[0, y])


ROWS = 6


def race_panel():
    rank_plate = obj("Rank Plate", [rect([0, 1], None, [300, 124]), image("hud_plate_rank")], [
        label("Rank", [0, 1], [24, -8], [270, 64], "", 52),
        label("Lap", [0, 1], [26, -70], [270, 44], "", 34, color=AMBER),
    ], pos=[16, -16])
    times_plate = obj("Times Plate", [rect([0, 1], None, [300, 160]), image("hud_plate_times")], [
        label("Current Lap Time", [0, 1], [24, -6], [270, 36], "", 28),
        label("Previous Lap Time", [0, 1], [24, -42], [270, 36], "", 28, color=SOFT),
        label("Best Lap Time", [0, 1], [24, -78], [270, 36], "", 28, color=AMBER),
        label("Total Time", [0, 1], [24, -114], [270, 36], "", 28, color=SOFT),
    ], pos=[16, -150])
    minimap = obj("Minimap", [rect([0, 1], None, [224, 224])], [
        obj("Frame", [stretch(), image("hud_minimap_frame")]),
        obj("Player Arrow", [rect([0.5, 0.5], None, [30, 36]), image("hud_minimap_player")]),
    ], pos=[16, -324])
    positions = obj("Positions", [rect([1, 1], None, [300, 240]), image("hud_plate_list")],
                    [label("Place %d" % (i + 1), [0, 1], [24, -10 - 37 * i], [270, 36], "", 28, ellipsis=True,
                           size_group=LIVE_ROWS)
                     for i in range(ROWS)],
                    pos=[-16, -124])
    frame_rate = label("Frame Rate", [1, 1], [-16, -372], [300, 36], "", 28, "Right", SOFT)
    frame_rate["components"].append({"type": "FramerateCounter"})
    buttons = [
        click_button("Pause_UI", "btn_pause", [1, 1], [-16, -16], 96),
        click_button("Camera_UI", "btn_camera", [1, 1], [-124, -16], 96),
        click_button("Respawn_UI", "btn_respawn", [1, 1], [-232, -16], 96),
    ]
    messages = [
        obj("Race Info", [rect([0.5, 1], None, [560, 64], [0.5, 1]), image("hud_banner"),
                          {"type": "TextBacking", "label": "HUD/Canvas/Race Panel/Race Info/Text"}],
            [label("Text", [0.5, 0.5], [0, 0], [520, 64], "", 34, "Center", pivot=[0.5, 0.5])],
            pos=[0, -120]),
        blinking(label("Wrong Way", [0.5, 0.5], [0, 150], [640, 80], "", 60, "Center", [1, 0.25, 0.2, 1], [0.5, 0.5])),
        label("Countdown", [0.5, 0.5], [0, 40], [600, 220], "", 180, "Center", AMBER, [0.5, 0.5]),
    ]
    gauge = obj("Speedometer", [rect([0.5, 0], None, [260, 260], [0.5, 0]), image("hud_dial")], [
        obj("Needle", [rect([0.5, 0.5], None, [112, 16], [1, 0.5]), image("hud_needle")], rotation=[0, 0, 20]),
        obj("Hub", [rect([0.5, 0.5], None, [30, 30]), image("hud_hub")]),
        label("Speed", [0.5, 0.5], [0, -52], [200, 52], "", 44, "Center", pivot=[0.5, 0.5]),
        label("Gear", [0.5, 0.5], [0, -94], [200, 34], "", 28, "Center", AMBER, [0.5, 0.5]),
    ] + dial_numbers(), pos=[0, 40])
    nitro = obj("Nitro", [rect([0.5, 0], None, [240, 24], [0.5, 0]), image("hud_bar_track")], [
        obj("Nitro Bar", [stretch(), image("hud_bar_fill", imageType="Filled", fillMethod="Horizontal",
                                           fillAmount=1)]),
    ], pos=[0, 10])
    touch = obj("Touch Panel", [stretch()], [
        touch_button("TurnLeft", "btn_left", [0, 0], [24, 24], 132),
        touch_button("TurnRight", "btn_right", [0, 0], [172, 24], 132),
        touch_button("Accelerate_UI", "btn_gas", [1, 0], [-24, 24], 132),
        touch_button("Brake_UI", "btn_brake", [1, 0], [-172, 24], 132),
        touch_button("Nitro_UI", "btn_nitro", [1, 0], [-24, 172], 132),
    ])
    tilt = obj("Tilt Panel", [stretch()], [
        touch_button("Accelerate_UI", "btn_gas", [1, 0], [-24, 24], 132),
        touch_button("Brake_UI", "btn_brake", [0, 0], [24, 24], 132),
        touch_button("Nitro_UI", "btn_nitro", [1, 0], [-24, 172], 132),
    ], active=False)
    return obj("Race Panel", [stretch()],
               [rank_plate, times_plate, minimap, positions, frame_rate] + buttons + messages + [gauge, nitro, touch, tilt])


def dial_numbers():
    """The speeds printed on the dial, where the needle points at them."""
    out = []
    for mph in (0, 40, 80, 120, 160):
        # The needle's angle for a speed, measured counter-clockwise from the +x axis.
        # The HUD turns the needle (drawn pointing left) by minus this angle.
        needle = -20 + (160 - -20) * min(1.0, mph / 160 * 0.85)
        a = math.radians(180 - needle)
        r = 80
        out.append(label("Mark %d" % mph, [0.5, 0.5], [round(r * math.cos(a)), round(r * math.sin(a))], [64, 32],
                         str(mph), 26, "Center", SOFT, [0.5, 0.5]))
    return out


REPLAY_CONTROLS = "HUD/Canvas/Replay Panel/Controls/"


def replay_button(name, caption, x, action, speed=1, path=REPLAY_CONTROLS, size=(104, 96), y=0):
    return obj(name, [rect([0.5, 0.5], None, list(size)), {"type": "UiImage", "sprite": "hud_menu_button"},
                      {"type": "ReplayButton", "action": action, "speed": speed},
                      {"type": "Button", "onClickCalls": [{"target": path + name, "operation": "OnClick"}]}],
               [label("Label", [0.5, 0.5], [0, 0], list(size), caption, 30, "Center", [0.08, 0.09, 0.14, 1])],
               pos=[x, y])


def replay_buttons():
    """Rewind 4 and 2, pause, normal, forward 2 and 4, restart and exit, left to right."""
    buttons = [("Back 4", "<<4", "Speed", -4), ("Back 2", "<<2", "Speed", -2), ("Pause", "II", "Pause", 1),
               ("Play", ">", "Speed", 1), ("Forward 2", "2>>", "Speed", 2), ("Forward 4", "4>>", "Speed", 4),
               ("Restart", "|<", "Restart", 1), ("Exit", "X", "Exit", 1)]
    return [replay_button(name, caption, -392 + 112 * i, action, speed)
            for i, (name, caption, action, speed) in enumerate(buttons)]


def card(name, title, children, active=False):
    return obj(name, [stretch(), image("", [0, 0, 0, 0.55])], [
        obj("Card", [rect([0.5, 0.5], None, [560, 440]), image("hud_card")],
            [label("Title", [0.5, 1], [0, -24], [520, 70], title, 52, "Center", AMBER, [0.5, 1])] + children),
    ], active=active)


def standings_rows():
    rows = []
    for i in range(ROWS):
        y = -104 - 38 * i
        rows += [label("Pos %d" % (i + 1), [0, 1], [36, y], [50, 36], "", 28, "Right", AMBER),
                 label("Name %d" % (i + 1), [0, 1], [104, y], [260, 36], "", 28, ellipsis=True,
                       size_group=RESULT_ROWS),
                 label("Time %d" % (i + 1), [0, 1], [370, y], [160, 36], "", 28, "Right", SOFT)]
    return rows


def hud():
    pause = card("Pause Panel", "PAUSED", [menu_button("Resume", "RESUME", 20, "PauseResume"),
                                           menu_button("Restart", "RESTART", -80, "Restart"),
                                           menu_button("Exit", "EXIT", -180, "Exit")])
    complete = card("Race Complete Panel", "RACE COMPLETE", standings_rows() + [
        obj("Reward", [rect([0.5, 0], None, [500, 130], [0.5, 0]),
                       {"type": "Text", "text": "", "font": BOLD, "fontSize": 28, "alignment": "BottomLeft",
                        "color": SOFT, "wrap": False}], pos=[0, 20]),
        replay_button("View Replay", "REPLAY", 0, "View", path="HUD/Canvas/Race Complete Panel/Card/",
                      size=(200, 80), y=-270)])
    knockout = card("Knockout Panel", "KNOCKED OUT", [
        label("Message", [0.5, 0.5], [0, 0], [500, 60], "Try again!", 40, "Center", pivot=[0.5, 0.5])])
    replay = obj("Replay Panel", [stretch()], [
        label("Replay", [0, 1], [24, -20], [300, 60], "REPLAY", 44, color=AMBER),
        obj("Controls", [rect([0.5, 0], None, [8 * 112, 96], [0.5, 0])], replay_buttons(), pos=[0, 70]),
        obj("Progress", [rect([0.5, 0], None, [600, 24], [0.5, 0]), image("hud_bar_track")], [
            obj("Progress Bar", [stretch(), image("hud_bar_fill", imageType="Filled", fillMethod="Horizontal",
                                                  fillAmount=0)])], pos=[0, 30]),
    ], active=False)
    fade = obj("Screen Fade", [stretch(), image("", [0, 0, 0, 1])])
    canvas = obj("Canvas", [{"type": "Canvas", "sortingOrder": 0}, stretch()],
                 [race_panel(), pause, complete, knockout, replay, fade])

    base = "HUD/Canvas/Race Panel/"
    standings = []
    for i in range(ROWS):
        c = "HUD/Canvas/Race Complete Panel/Card/"
        standings.append({"racePanelRank": base + "Positions/Place %d" % (i + 1), "pos": c + "Pos %d" % (i + 1),
                          "name": c + "Name %d" % (i + 1), "time": c + "Time %d" % (i + 1)})
    race_ui = {
        "type": "RaceUI",
        "racePanel": "HUD/Canvas/Race Panel",
        "pausePanel": "HUD/Canvas/Pause Panel",
        "raceCompletePanel": "HUD/Canvas/Race Complete Panel",
        "knockoutPanel": "HUD/Canvas/Knockout Panel",
        "replayPanel": "HUD/Canvas/Replay Panel",
        "rank": base + "Rank Plate/Rank",
        "lap": base + "Rank Plate/Lap",
        "currentLapTime": base + "Times Plate/Current Lap Time",
        "previousLapTime": base + "Times Plate/Previous Lap Time",
        "bestLapTime": base + "Times Plate/Best Lap Time",
        "totalTime": base + "Times Plate/Total Time",
        "countdown": base + "Countdown",
        "raceInfo": base + "Race Info/Text",
        "wrongwayText": base + "Wrong Way",
        "rewardText": "HUD/Canvas/Race Complete Panel/Card/Reward",
        "raceStandings": standings,
        "positionsPanel": base + "Positions",
        "currentSpeed": base + "Speedometer/Speed",
        "currentGear": base + "Speedometer/Gear",
        "nitroBar": base + "Nitro/Nitro Bar",
        "needle": base + "Speedometer/Needle",
        "screenFade": "HUD/Canvas/Screen Fade",
        "progressBar": "HUD/Canvas/Replay Panel/Progress/Progress Bar",
    }
    minimap = {"name": "Minimap_Camera", "position": [0, 150, 0], "rotation": [90, 0, 0], "components": [
        {"type": "Camera", "depth": 5, "simpleView": True, "orthographic": True, "orthographicSize": 70, "nearPlane": 1,
         "farPlane": 400, "clear": "Color", "backgroundColor": [0.16, 0.3, 0.16, 1],
         "rect": [0.0125, 0.24, 0.175, 0.311]},
        {"type": "MinimapCamera", "frame": base + "Minimap", "height": 150}]}
    controls = {"type": "MobileControlManager", "touchPanel": base + "Touch Panel", "tiltPanel": base + "Tilt Panel"}
    return {"objects": [{"name": "HUD", "components": [race_ui, controls], "children": [canvas, minimap]}]}


# Every layer but "Minimap" (11), whose markers only the minimap shows.
CHASE_LAYERS = 0xFFFFFFFF & ~(1 << 11)


def waypoint_arrow():
    """The arrow above the bike in the chase view that turns towards the next path node.

    The arrow's node stays level; the flat arrow below it is tipped up towards the camera
    so that it reads from behind, its tip swinging left and right as the node turns."""
    def part(name, shape, position, rotation=None, scale=None, **mesh):
        o = {"name": name, "position": position, "components": [
            {"type": "MeshSource", "mesh": dict(mesh, shape=shape)},
            {"type": "MeshRenderer", "materials": ["WaypointArrow"], "castShadows": False}]}
        if rotation:
            o["rotation"] = rotation
        if scale:
            o["scale"] = scale
        return o
    return {"name": "WaypointArrow", "position": [0, 1.62, 3.6], "children": [
        {"name": "Model", "rotation": [-62, 0, 0], "children": [
            part("Shaft", "Box", [0, 0, -0.16], size=[0.1, 0.03, 0.3]),
            part("Head", "Cone", [0, 0, -0.02], [90, 0, 0], [1, 1, 0.15], radius=0.2, height=0.28, segments=3)]}]}


def player_camera():
    def view(name, offset, angles):
        return {"name": name, "components": [
            {"type": "Camera", "fieldOfView": 62, "nearPlane": 0.1, "farPlane": 1500,
             "backgroundColor": [0.58, 0.74, 0.9, 1], "drawLayers": CHASE_LAYERS},
            {"type": "AudioListener"},
            {"type": "CameraMount", "offset": offset, "angles": angles}]}
    return {"objects": [{
        "name": "Player_Camera", "tag": "MainCamera", "components": [
            {"type": "Camera", "fieldOfView": 55, "nearPlane": 0.3, "farPlane": 1500,
             "backgroundColor": [0.58, 0.74, 0.9, 1], "drawLayers": CHASE_LAYERS},
            {"type": "AudioListener"},
            {"type": "PlayerCamera"}],
        "children": [waypoint_arrow(), {"name": "Mounted Cameras", "components": [{"type": "CameraSwitcher"}], "children": [
            view("Bar Camera", [0, 1.35, 0.1], [8, 0, 0]),
            view("Side Camera", [2.2, 0.9, -2.6], [6, -35, 0])]}]}]}


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / "RaceHUD.json").write_text(json.dumps(hud(), indent=1) + "\n")
    (out / "Player_Camera.json").write_text(json.dumps(player_camera(), indent=1) + "\n")
    print("wrote", out / "RaceHUD.json", "and", out / "Player_Camera.json")
    return 0


if __name__ == "__main__":
    sys.exit(main())
