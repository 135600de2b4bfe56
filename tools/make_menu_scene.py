#!/usr/bin/env python3
"""Writes the garage's scene, assets/scenes/Menu.json: the menu manager with the vehicles
and tracks on offer, the showroom (camera, light, turntable and one model per vehicle)
and the canvas with the five panels (main, vehicles, tracks, settings, loading).

    tools/make_menu_scene.py assets/scenes

Layout units are canvas units of the 1280x720 reference screen. Buttons call the menu
manager's operations by name.
"""
import json
import sys
from pathlib import Path

from make_hud_templates import image, obj, stretch

BOLD = "DejaVuSansCondensed-Bold"
WHITE = [1, 1, 1, 1]
AMBER = [1, 0.77, 0.16, 1]
SOFT = [0.85, 0.88, 0.95, 1]
INK = [0.08, 0.09, 0.14, 1]
CARD = [0.05, 0.07, 0.12, 0.82]
MANAGER = "Menu_Manager"
CANVAS = "Menu UI/Canvas"

CAR_PARTS = ["Body", "Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"]
# name, template, parts seen in the showroom, showroom scale (a car is shown smaller to fit beside the card),
# price, top speed, acceleration, handling, braking, owned from the start
VEHICLES = [
    ("Vexl", "Vexl", ["Chassis"], 1, 0, 72, 70, 80, 75, True),
    ("Vexl R", "Vexl R", ["Chassis"], 1, 6000, 84, 82, 72, 78, False),
    ("Hatch", "Hatch", CAR_PARTS, 0.6, 4000, 60, 55, 66, 70, False),
    ("Coupe", "Coupe", CAR_PARTS, 0.6, 9000, 90, 78, 62, 68, False),
]
# name (also the race scene), race type, laps, opponents, open from the start
TRACKS = [
    ("Harbour", "Circuit", 3, 4, True),
    ("Twisty", "Circuit", 3, 4, False),
    ("Fast", "SpeedTrap", 3, 4, False),
    ("Hills", "LapKnockout", 3, 4, False),
]


def rect(anchor, size, pivot=None):
    return {"type": "UiPlacement", "anchorMin": anchor, "anchorMax": anchor,
            "pivot": pivot if pivot is not None else anchor, "size": size}


def text(value, size, align="Left", color=None):
    return {"type": "Text", "text": value, "font": BOLD, "fontSize": size, "alignment": align,
            "color": color or WHITE, "wrap": False}


def label(name, anchor, pos, size, value, font_size, align="Left", color=None, pivot=None):
    return obj(name, [rect(anchor, size, pivot), text(value, font_size, align, color)], pos=pos)


def words(name, anchor, pos, size, value, font_size, align="Left", color=None, pivot=None):
    """A label of fixed words, shown in the player's language."""
    shown = label(name, anchor, pos, size, value, font_size, align, color, pivot)
    shown["components"].append({"type": "MenuText"})
    return shown


def calls(*operations):
    return [{"target": MANAGER, "operation": op} for op in operations]


def button(name, caption, anchor, pos, size=(300, 80), operation=None, font_size=34):
    b = {"type": "Button"}
    if operation:
        b["onClickCalls"] = calls(operation)
    return obj(name, [rect(anchor, list(size)), {"type": "UiImage", "sprite": "hud_menu_button", "color": WHITE}, b],
               [(words if caption.strip("+-") else label)("Label", [0.5, 0.5], [0, 0], list(size), caption, font_size,
                                                         "Center", INK)], pos=pos)


def arrow(name, anchor, pos, operation, left, size=72):
    return obj(name, [rect(anchor, [size, size], [0.5, 0.5]), {"type": "UiImage", "sprite": "arrow", "color": AMBER},
                      {"type": "Button", "onClickCalls": calls(operation)}],
               pos=pos, rotation=[0, 0, 180] if left else None)


def card(name, anchor, pos, size, children, pivot=None):
    return obj(name, [rect(anchor, size, pivot), image("panel", CARD)], children, pos=pos)


def backdrop():
    return obj("Backdrop", [stretch(), image("white", [0.02, 0.03, 0.06, 0.55], catchesPointer=True)])


def stat_row(name, y):
    bar = name.replace(" ", "")
    return obj(name, [rect([0, 1], [380, 40], [0, 1])], [
        words("Caption", [0, 0.5], [0, 0], [180, 40], name.upper(), 22, "Left", SOFT, [0, 0.5]),
        obj("Track", [rect([0, 0.5], [200, 24], [0, 0.5]), image("hud_bar_track")], pos=[180, 0]),
        obj(bar + "_StatBar", [rect([0, 0.5], [200, 24], [0, 0.5]),
                               image("hud_bar_fill", imageType="Filled", fillMethod="Horizontal", fillAmount=0)],
            pos=[180, 0]),
    ], pos=[24, y])


def stepper(name, caption, y, down, up, value_size=30, x=28):
    # The value is wide enough for a race type's name in each of the garage's languages.
    return obj(name, [rect([0, 1], [544, 56], [0, 1])], [
        words("Caption", [0, 0.5], [0, 0], [160, 56], caption, 28, "Left", SOFT, [0, 0.5]),
        button("Down", "-", [0, 0.5], [164, 0], (64, 56), down, 40),
        label("Value", [0, 0.5], [236, 0], [236, 56], "", value_size, "Center", WHITE, [0, 0.5]),
        button("Up", "+", [0, 0.5], [480, 0], (64, 56), up, 40),
    ], pos=[x, y])


def main_panel():
    return obj("Main Panel", [stretch()], [
        card("Main Card", [0, 0.5], [40, -30], [360, 500], [
            words("Heading", [0.5, 1], [0, -24], [320, 50], "GARAGE", 44, "Center", AMBER, [0.5, 1]),
            button("Vehicles Button", "VEHICLES", [0.5, 1], [0, -130], operation="ToVehicleSelection"),
            button("Tracks Button", "RACE", [0.5, 1], [0, -225], operation="ToTrackSelection"),
            button("Settings Button", "SETTINGS", [0.5, 1], [0, -320], operation="ToSettings"),
            obj("Title Button", [rect([0.5, 1], [300, 80]), {"type": "UiImage", "sprite": "hud_menu_button"},
                                 {"type": "SceneButton", "sceneName": "Game"},
                                 {"type": "Button", "onClickCalls": [
                                     {"target": CANVAS + "/Main Panel/Main Card/Title Button", "operation": "OnClick"}]}],
                [words("Label", [0.5, 0.5], [0, 0], [300, 80], "TITLE", 34, "Center", INK)], pos=[0, -415]),
        ], pivot=[0, 0.5]),
    ])


def vehicle_panel():
    stats = [stat_row(n, -136 - 46 * i) for i, n in enumerate(["Top Speed", "Acceleration", "Handling", "Braking"])]
    return obj("Vehicle Selection", [stretch()], [
        card("Vehicle Card", [0, 0.5], [32, -20], [430, 560], [
            label("Vehicle Name", [0, 1], [24, -20], [380, 56], "", 46, "Left", WHITE, [0, 1]),
            label("Vehicle Price", [0, 1], [24, -80], [380, 44], "", 34, "Left", AMBER, [0, 1]),
            *stats,
            button("Buy Button", "BUY", [0.5, 0], [0, 110], operation="BuyVehicle"),
            button("Select Button", "SELECT", [0.5, 0], [0, 110], operation="SelectVehicle"),
            button("Back Button", "BACK", [0.5, 0], [0, 20], operation="Back"),
        ], pivot=[0, 0.5]),
        obj("Vehicle Locked", [rect([0.5, 0.5], [96, 96]), image("lock", enabled=False)], pos=[230, 230]),
        arrow("Prev", [0.5, 0.5], [0, -250], "Prev", True),
        arrow("Next", [0.5, 0.5], [460, -250], "Next", False),
    ], active=False)


def track_panel():
    return obj("Track Selection", [stretch()], [
        backdrop(),
        card("Picture Card", [0, 0.5], [40, 40], [424, 330], [
            obj("Track Picture", [rect([0.5, 1], [384, 216], [0.5, 1]), image("track_Harbour")], pos=[0, -20]),
            obj("Track Locked", [rect([0.5, 1], [96, 96], [0.5, 0.5]), image("lock", enabled=False)], pos=[0, -128]),
            label("Track Name", [0.5, 0], [0, 20], [384, 60], "", 46, "Center", WHITE, [0.5, 0]),
        ], pivot=[0, 0.5]),
        arrow("Prev", [0, 0.5], [120, -175], "Prev", True),
        arrow("Next", [0, 0.5], [384, -175], "Next", False),
        card("Race Card", [1, 0.5], [-40, 0], [600, 520], [
            words("Heading", [0, 1], [28, -20], [540, 50], "RACE", 44, "Left", AMBER, [0, 1]),
            stepper("Race Type", "TYPE", -90, "PrevRaceType", "NextRaceType", 26),
            stepper("Laps", "LAPS", -160, "RemoveLap", "AddLap"),
            stepper("Opponents", "RIVALS", -230, "RemoveOneOpponent", "AddOneOpponent"),
            words("Best Caption", [0, 1], [28, -310], [200, 44], "BEST LAP", 28, "Left", SOFT, [0, 1]),
            label("Best Time", [0, 1], [238, -310], [300, 44], "", 30, "Left", WHITE, [0, 1]),
            button("Race Button", "START", [1, 0], [-28, 24], operation="LoadTrack"),
            button("Back Button", "BACK", [0, 0], [28, 24], (220, 80), operation="Back"),
        ], pivot=[1, 0.5]),
    ], active=False)


def toggle(name, caption, x):
    return obj(name, [rect([0, 1], [220, 56], [0, 1]), image("panel", [1, 1, 1, 0.2], catchesPointer=True),
                      {"type": "Toggle", "graphic": f"{CANVAS}/Settings Panel/Settings Card/{name}/Check"}], [
        obj("Box", [rect([0, 0.5], [40, 40], [0, 0.5]), image("panel", WHITE)], pos=[10, 0]),
        obj("Check", [rect([0, 0.5], [28, 28], [0, 0.5]), image("circle", AMBER)], pos=[16, 0]),
        words("Caption", [0, 0.5], [64, 0], [150, 56], caption, 30, "Left", WHITE, [0, 0.5]),
    ], pos=[x, -300])


def settings_panel():
    here = f"{CANVAS}/Settings Panel/Settings Card"
    return obj("Settings Panel", [stretch()], [
        backdrop(),
        card("Settings Card", [0.5, 0.5], [0, 0], [640, 560], [
            words("Heading", [0, 1], [32, -20], [560, 50], "SETTINGS", 44, "Left", AMBER, [0, 1]),
            words("Name Caption", [0, 1], [32, -90], [200, 44], "NAME", 28, "Left", SOFT, [0, 1]),
            obj("Player Name", [rect([0, 1], [340, 56], [0, 1]), image("panel", [1, 1, 1, 0.9], catchesPointer=True),
                                {"type": "InputField", "text": "You", "characterLimit": 16,
                                 "textComponent": f"{here}/Player Name/Text",
                                 "placeholder": f"{here}/Player Name/Placeholder"}], [
                label("Text", [0, 0.5], [12, 0], [316, 56], "You", 30, "Left", INK, [0, 0.5]),
                words("Placeholder", [0, 0.5], [12, 0], [316, 56], "Your name", 30, "Left", [0.4, 0.4, 0.45, 1],
                      [0, 0.5]),
            ], pos=[240, -84]),
            words("Volume Caption", [0, 1], [32, -180], [200, 44], "VOLUME", 28, "Left", SOFT, [0, 1]),
            obj("Volume", [rect([0, 1], [340, 36], [0, 1]), image("hud_bar_track", catchesPointer=True),
                           {"type": "Slider", "value": 1, "fillRect": f"{here}/Volume/Fill",
                            "handleRect": f"{here}/Volume/Handle"}], [
                obj("Fill", [{"type": "UiPlacement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                             image("hud_bar_fill")]),
                obj("Handle", [{"type": "UiPlacement", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5],
                                "pivot": [0.5, 0.5], "size": [44, 44]}, image("circle", WHITE)]),
            ], pos=[240, -184]),
            words("Steering Caption", [0, 1], [32, -250], [300, 44], "STEERING", 28, "Left", SOFT, [0, 1]),
            toggle("Touch", "TOUCH", 32),
            toggle("Tilt", "TILT", 280),
            stepper("Quality", "QUALITY", -372, "LowerQuality", "RaiseQuality", x=32),
            button("Clear Button", "CLEAR DATA", [0, 0], [32, 24], (280, 80), "AskToClearData", 30),
            button("Back Button", "BACK", [1, 0], [-32, 24], (220, 80), "Back"),
        ]),
    ], active=False)


def loading_panel():
    return obj("Loading Panel", [stretch()], [
        obj("Backdrop", [stretch(), image("white", [0.02, 0.03, 0.06, 0.92], catchesPointer=True)]),
        words("Heading", [0.5, 0.5], [0, 90], [600, 70], "LOADING", 56, "Center", AMBER),
        obj("Bar Track", [rect([0.5, 0.5], [648, 40]), image("panel", [0.3, 0.34, 0.42, 1])]),
        obj("Bar", [rect([0.5, 0.5], [640, 32]),
                    image("hud_bar_fill", imageType="Filled", fillMethod="Horizontal", fillAmount=0)]),
        label("Percentage", [0.5, 0.5], [0, -60], [300, 50], "0%", 38, "Center", WHITE),
    ], active=False)


def header():
    return obj("Header", [stretch()], [
        obj("Wallet Plate", [rect([1, 1], [300, 64]), image("hud_plate_wallet", [1, 1, 1, 0.95])], [
            label("Currency", [0.5, 0.5], [0, 0], [280, 60], "", 38, "Center", AMBER),
        ], pos=[-20, -16]),
    ])


def manager():
    c = CANVAS
    vehicles = [{"name": n, "vehicle": f"Showroom/{n} Model", "resourceName": template, "price": price,
                 "topSpeed": top, "acceleration": acc, "handling": hand, "braking": brake, "unlocked": owned}
                for n, template, _, _, price, top, acc, hand, brake, owned in VEHICLES]
    tracks = [{"trackName": n, "raceType": kind, "laps": laps, "opponents": opp, "trackImage": "track_" + n,
               "sceneName": n, "unlocked": open_} for n, kind, laps, opp, open_ in TRACKS]
    v = f"{c}/Vehicle Selection/Vehicle Card"
    t = f"{c}/Track Selection"
    s = f"{c}/Settings Panel/Settings Card"
    return obj(MANAGER, [
        {"type": "MenuManager", "menuVehicles": vehicles, "raceTracks": tracks,
         "mainPanel": f"{c}/Main Panel", "vehicleSelection": f"{c}/Vehicle Selection",
         "trackSelection": f"{c}/Track Selection", "settingsPanel": f"{c}/Settings Panel",
         "loadingPanel": f"{c}/Loading Panel", "currency": f"{c}/Header/Wallet Plate/Currency",
         "vehicleName": f"{v}/Vehicle Name", "vehiclePrice": f"{v}/Vehicle Price",
         "vehicleLockedImage": f"{c}/Vehicle Selection/Vehicle Locked",
         "selectButton": f"{v}/Select Button", "buyButton": f"{v}/Buy Button",
         "topSpeed_StatBar": f"{v}/Top Speed/TopSpeed_StatBar",
         "acceleration_StatBar": f"{v}/Acceleration/Acceleration_StatBar",
         "handling_StatBar": f"{v}/Handling/Handling_StatBar", "braking_StatBar": f"{v}/Braking/Braking_StatBar",
         "rotateSpeed": 20,
         "trackpanelImage": f"{t}/Picture Card/Track Picture", "trackLockedImage": f"{t}/Picture Card/Track Locked",
         "trackNameText": f"{t}/Picture Card/Track Name", "trackRaceType": f"{t}/Race Card/Race Type/Value",
         "trackLaps": f"{t}/Race Card/Laps/Value", "trackOpponents": f"{t}/Race Card/Opponents/Value",
         "trackBestTime": f"{t}/Race Card/Best Time", "raceButton": f"{t}/Race Card/Race Button",
         "playerNameField": f"{s}/Player Name", "soundVolumeSlider": f"{s}/Volume",
         "touchToggle": f"{s}/Touch", "tiltToggle": f"{s}/Tilt", "clearDataText": f"{s}/Clear Button/Label",
         "loadPercentageBar": f"{c}/Loading Panel/Bar", "loadPercentageText": f"{c}/Loading Panel/Percentage"},
        {"type": "QualitySetting", "qualityText": f"{s}/Quality/Value"},
        {"type": "SoundManager", "gameSounds": [{"soundName": "Button", "sound": "Button"}]},
        {"type": "AudioSource", "playOnEnable": False},
    ])


def music():
    return obj("MusicSource", [
        {"type": "AudioSource", "clip": "title_music", "loop": True, "volume": 0.5, "playOnEnable": False},
        {"type": "MenuMusic", "musicSource": "MusicSource"},
    ])


def showroom():
    models = [{"name": f"{n} Model", "scale": [scale, scale, scale],
               "components": [{"type": "ShowroomModel", "vehicleTemplate": "PlayerVehicles/" + t, "parts": parts}]}
              for n, t, parts, scale, *_ in VEHICLES]
    floor = {"name": "Turntable", "position": [0, -0.05, 0], "scale": [5, 0.1, 5],
             "components": [{"type": "MeshSource", "mesh": {"shape": "Cylinder"}},
                            {"type": "MeshRenderer", "materials": ["TrackSteel"]}]}
    return [
        {"name": "Showroom", "rotation": [0, 200, 0], "children": models},
        floor,
        {"name": "Showroom Camera", "tag": "MainCamera", "position": [-1.5, 1.7, -5.6], "rotation": [11, 9, 0],
         "components": [{"type": "Camera", "fieldOfView": 40, "nearPlane": 0.1, "farPlane": 200,
                         "backgroundColor": [0.13, 0.15, 0.2, 1]}, {"type": "AudioListener"}]},
        {"name": "Sun", "rotation": [45, 30, 0], "components": [
            {"type": "Light", "lightType": "Directional", "color": [1, 0.96, 0.9], "intensity": 1.1,
             "shadows": True, "shadowStrength": 0.6, "shadowDistance": 30}]},
        {"name": "Environment", "components": [
            {"type": "RenderSettings", "ambientColor": [0.5, 0.55, 0.64], "ambientIntensity": 0.9}]},
    ]


def scene():
    ui = obj("Menu UI", [], [obj("Canvas", [{"type": "Canvas", "sortingOrder": 0}, stretch()], [
        main_panel(), vehicle_panel(), track_panel(), settings_panel(), loading_panel(), header()])])
    return {"objects": [manager(), music(), *showroom(), ui]}


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / "Menu.json").write_text(json.dumps(scene(), indent=1) + "\n")
    print("wrote", out / "Menu.json")
    return 0


if __name__ == "__main__":
    sys.exit(main())
