#!/usr/bin/env python3
"""Writes the shipped track files into assets/tracks from short turtle programs.

A track here is a list of pieces driven from the start line: ("S", metres) for a
straight (("S", metres, "*") for one that may grow or shrink to close the lap), ("R", radius, degrees) for a bend to the right, ("L", radius, degrees) for
one to the left, plus a height profile of (distance, metres) pairs. The program walks
the pieces, spreads the small gap left at the end over the whole lap so the line
closes, and writes a point every few metres. The files are ordinary track files
(docs/tracks.md): edit them by hand or change a program here and run it again.
Usage: tools/make_tracks.py [ASSET_DIR]
"""
import json
import math
import os
import sys

STEP = 8.0  # metres between written points


def signed_turn(piece):
    return piece[2] if piece[0] == "R" else -piece[2]


def close(pieces):
    """Makes the pieces close: the last bend turns whatever the lap still needs to come
    round to the start heading, and two straights (the pair changed least) take up the
    remaining gap."""
    pieces = [list(p) for p in pieces]
    bends = [i for i, p in enumerate(pieces) if p[0] != "S"]
    last = bends[-1]
    rest = sum(signed_turn(p) for i, p in enumerate(pieces) if p[0] != "S" and i != last)
    need = 360 - rest
    pieces[last] = ["R" if need > 0 else "L", pieces[last][1], abs(need)]
    end, _, _ = walk_raw(pieces)
    gap = (-end[0], -end[1])
    straights = [i for i, p in enumerate(pieces) if p[0] == "S"]
    if any(len(pieces[i]) > 2 for i in straights):
        straights = [i for i in straights if len(pieces[i]) > 2]  # only the straights marked "*" give
    headings = straight_headings(pieces)
    best = None
    for a in straights:
        for b in straights:
            if b <= a:
                continue
            ha, hb = headings[a], headings[b]
            det = math.sin(ha) * math.cos(hb) - math.sin(hb) * math.cos(ha)
            if abs(det) < 0.3:
                continue
            da = (gap[0] * math.cos(hb) - gap[1] * math.sin(hb)) / det
            db = (math.sin(ha) * gap[1] - math.cos(ha) * gap[0]) / det
            if pieces[a][1] + da < 40 or pieces[b][1] + db < 40:
                continue
            cost = abs(da) + abs(db)
            if best is None or cost < best[0]:
                best = (cost, a, da, b, db)
    if best is None:
        raise SystemExit("no pair of straights closes this track")
    _, a, da, b, db = best
    pieces[a][1] += da
    pieces[b][1] += db
    return pieces


def straight_headings(pieces):
    heading, out = 0.0, {}
    for i, p in enumerate(pieces):
        if p[0] == "S":
            out[i] = heading
        else:
            heading += math.radians(signed_turn(p))
    return out


def walk_raw(pieces):
    x, z, heading = 0.0, 0.0, 0.0  # heading 0 = +z, positive turns right (towards +x)
    points = [(x, z)]
    for piece in pieces:
        if piece[0] == "S":
            n = max(1, int(round(piece[1] / STEP)))
            for _ in range(n):
                x += math.sin(heading) * piece[1] / n
                z += math.cos(heading) * piece[1] / n
                points.append((x, z))
        else:
            radius, degrees = piece[1], piece[2]
            turn = math.radians(degrees) * (1 if piece[0] == "R" else -1)
            n = max(2, int(round(radius * abs(turn) / STEP)))
            for _ in range(n):
                half = heading + turn / n / 2
                chord = 2 * radius * math.sin(abs(turn) / n / 2)
                x += math.sin(half) * chord
                z += math.cos(half) * chord
                heading += turn / n
                points.append((x, z))
    return (x, z), points, math.degrees(heading)


def walk(pieces):
    end, points, turned = walk_raw(close(pieces))
    return points[:-1], math.hypot(*end), turned


def height_at(profile, d):
    for (d0, h0), (d1, h1) in zip(profile, profile[1:]):
        if d0 <= d <= d1:
            t = (d - d0) / (d1 - d0) if d1 > d0 else 0
            return h0 + (h1 - h0) * (1 - math.cos(math.pi * t)) / 2
    return profile[-1][1]


def write(root, name, track, pieces, profile=None, widths=(6, 6)):
    points, gap, turned = walk(pieces)
    along = [0.0]
    for a, b in zip(points, points[1:]):
        along.append(along[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
    out = []
    for (x, z), d in zip(points, along):
        y = height_at(profile, d) if profile else 0.0
        out.append([round(x, 2), round(z, 2), widths[0], widths[1], round(y, 2)] if profile else
                   [round(x, 2), round(z, 2), widths[0], widths[1]])
    track["points"] = out
    path = os.path.join(root, "tracks", name + ".json")
    with open(path, "w") as f:
        f.write(format_track(track))
    print(f"{name}: {along[-1]:.0f} m, closing gap {gap:.1f} m, turned {turned:.0f} degrees")


def format_track(track):
    """Indented JSON with one point to a line."""
    head = {k: v for k, v in track.items() if k != "points"}
    text = json.dumps(head, indent=2)
    lines = ",\n".join("    " + json.dumps(p) for p in track["points"])
    return text[:-2] + ',\n  "points": [\n' + lines + "\n  ]\n}\n"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    os.makedirs(os.path.join(root, "tracks"), exist_ok=True)
    harbour(root)
    twisty(root)
    fast(root)
    hills(root)


def harbour(root):
    # The first circuit: a long main straight, a slow first corner, a fast sweeper up
    # the hill, a hairpin at the top, esses on the way down and a quick last bend.
    pieces = [
        ("S", 350), ("R", 30, 90), ("S", 200), ("L", 220, 40), ("S", 120), ("R", 220, 40), ("S", 150),
        ("R", 60, 90), ("S", 120), ("R", 40, 90), ("S", 180), ("L", 16, 180), ("S", 160), ("R", 45, 90),
        ("S", 150), ("L", 60, 50), ("R", 60, 50), ("S", 120), ("R", 120, 90), ("S", 190, "*"), ("R", 70, 90),
        ("S", 150, "*"),
    ]
    profile = [(0, 0), (500, 0), (760, 9), (1050, 16), (1250, 16), (1500, 8), (1800, 2), (2300, 0), (4000, 0)]
    track = {
        "name": "Harbour",
        "about": "The first circuit: main straight, slow first corner, fast sweeper uphill, hairpin, esses, fast last bend.",
        "ground": "grass",
        "grid": {"slots": 10, "spacing": 7, "front": 8},
        "timeTrialRunUp": 40,
        "checkpoints": [
            {"distance": 200, "type": "TimeCheckpoint", "timeToAdd": 40},
            {"distance": 1200, "type": "TimeCheckpoint", "timeToAdd": 35},
            {"distance": 2300, "type": "TimeCheckpoint", "timeToAdd": 40},
            {"distance": 250, "type": "SpeedTrap"},
            {"distance": 1700, "type": "SpeedTrap"},
        ],
        "scenery": [
            {"kind": "stand", "side": "left", "at": -60, "length": 70, "offset": 12},
            {"kind": "stand", "side": "right", "at": 120, "length": 50, "offset": 14},
            {"kind": "building", "side": "right", "at": -130, "length": 60, "offset": 16},
            {"kind": "trees", "side": "both", "from": 520, "to": 900, "spacing": 22, "offset": 16},
            {"kind": "trees", "side": "left", "from": 1700, "to": 2100, "spacing": 18, "offset": 14},
        ],
    }
    write(root, "Harbour", track, pieces, profile, (6.5, 6.5))


def twisty(root):
    # Tight and twisty: slow bends one after another, two chicanes, little straight.
    pieces = [
        ("S", 120), ("R", 25, 90), ("S", 60), ("L", 22, 90), ("R", 28, 120), ("S", 50),
        ("L", 20, 60), ("R", 20, 60), ("S", 70), ("R", 30, 100), ("S", 40), ("L", 35, 80),
        ("R", 22, 140), ("S", 90), ("R", 40, 90), ("L", 20, 50), ("R", 20, 50), ("S", 60),
        ("R", 26, 70), ("S", 110), ("R", 30, 60), ("S", 40),
    ]
    track = {
        "name": "Twisty",
        "about": "Tight and twisty: slow bends one after another and two chicanes.",
        "ground": "dirt",
        "grid": {"slots": 8, "spacing": 6, "front": 6},
        "checkpoints": [
            {"distance": 120, "type": "TimeCheckpoint", "timeToAdd": 30},
            {"distance": 300, "type": "TimeCheckpoint", "timeToAdd": 25},
            {"distance": 800, "type": "TimeCheckpoint", "timeToAdd": 25},
            {"distance": 80, "type": "SpeedTrap"},
        ],
        "scenery": [{"kind": "stand", "side": "left", "at": -40, "length": 40, "offset": 10}],
    }
    write(root, "Twisty", track, pieces, None, (5.5, 5.5))


def fast(root):
    # Fast: long straights joined by wide sweeping bends.
    pieces = [
        ("S", 600), ("R", 260, 70), ("S", 380), ("R", 380, 40), ("S", 300), ("L", 300, 30),
        ("R", 200, 100), ("S", 520), ("R", 320, 60), ("S", 260), ("R", 180, 90), ("S", 300),
        ("L", 400, 20), ("R", 250, 40), ("S", 200),
    ]
    track = {
        "name": "Fast",
        "about": "Fast: long straights joined by wide sweeping bends.",
        "ground": "sand",
        "grid": {"slots": 8, "spacing": 8, "front": 8},
        "checkpoints": [
            {"distance": 120, "type": "TimeCheckpoint", "timeToAdd": 40},
            {"distance": 1200, "type": "TimeCheckpoint", "timeToAdd": 40},
            {"distance": 2600, "type": "TimeCheckpoint", "timeToAdd": 40},
            {"distance": 450, "type": "SpeedTrap"},
            {"distance": 2000, "type": "SpeedTrap"},
        ],
        "scenery": [{"kind": "stand", "side": "left", "at": -80, "length": 80, "offset": 14}],
    }
    write(root, "Fast", track, pieces, None, (7.5, 7.5))


def hills(root):
    # Large height changes: a long climb, a crest, a steep drop and a dip.
    pieces = [
        ("S", 250), ("R", 60, 80), ("S", 260), ("L", 90, 70), ("S", 200), ("R", 35, 150),
        ("S", 300), ("L", 70, 60), ("R", 120, 100), ("S", 200), ("R", 50, 110), ("S", 240),
        ("R", 80, 60), ("S", 110),
    ]
    profile = [(0, 0), (200, 0), (500, 22), (800, 45), (1000, 48), (1250, 30), (1550, 8), (1800, -6),
               (2100, 6), (2400, 2), (2700, 0), (5000, 0)]
    track = {
        "name": "Hills",
        "about": "Large height changes: a long climb to a crest, a steep drop, a dip and a rise.",
        "ground": "grass",
        "grid": {"slots": 8, "spacing": 7, "front": 6},
        "checkpoints": [
            {"distance": 120, "type": "TimeCheckpoint", "timeToAdd": 40},
            {"distance": 800, "type": "TimeCheckpoint", "timeToAdd": 35},
            {"distance": 1700, "type": "TimeCheckpoint", "timeToAdd": 35},
            {"distance": 1400, "type": "SpeedTrap"},
        ],
        "scenery": [{"kind": "trees", "side": "both", "from": 300, "to": 700, "spacing": 25, "offset": 15}],
    }
    write(root, "Hills", track, pieces, profile, (6, 6))


if __name__ == "__main__":
    main()
