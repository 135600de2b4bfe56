#!/usr/bin/env python3
"""Writes the vehicle templates (player and opponent motorbikes, two cars), their
materials and the rider's animation clips into assets/.

Every vehicle is built from simple meshes placed by hand below; the tuning of each
template sits in its table. Run it again after changing a table:
    tools/make_vehicles.py [ASSET_DIR]
"""
import json
import os
import sys

ASSETS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")


def dump(path, data):
    path = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        json.dump(data, out, indent=1)
        out.write("\n")


# ---- the racer's progress and drivers ---------------------------------------------------

def tracker():
    # The target node's heading is sampled far enough ahead at speed for the computer
    # driver to brake in time for a bend (20 m + 2 s of travel).
    return {"type": "ProgressTracker", "lookAheadForSpeedFactor": 2}


def drivers(player):
    # The computer driver keeps its aim within 2 m of the racing line, so it stays on a
    # road some 12 m wide. The player's vehicle carries one switched off: the computer
    # takes over after the finish, in the time-trial run-up and with --autopilot.
    driver = {"type": "OpponentControl", "maxWanderDistance": 2}
    if not player:
        return [driver]
    # The player's vehicle also turns the chase view's arrow towards the next path node.
    return [{"type": "PlayerControl"}, dict(driver, enabled=False), {"type": "WaypointArrow"}]


# ---- small builders -------------------------------------------------------------------

def part(name, shape, material, position=(0, 0, 0), rotation=None, scale=None, children=None, **mesh):
    mesh = dict(mesh, shape=shape)
    obj = {"name": name, "position": list(position),
           "components": [{"type": "MeshSource", "mesh": mesh},
                          {"type": "MeshRenderer", "materials": [material]}]}
    if rotation:
        obj["rotation"] = list(rotation)
    if scale:
        obj["scale"] = list(scale)
    if children:
        obj["children"] = children
    return obj


def group(name, position=(0, 0, 0), children=None, rotation=None, components=None, active=None, tag=None):
    obj = {"name": name, "position": list(position)}
    if rotation:
        obj["rotation"] = list(rotation)
    if tag:
        obj["tag"] = tag
    if active is not None:
        obj["active"] = active
    if components:
        obj["components"] = components
    if children:
        obj["children"] = children
    return obj


def box(name, material, position, size, rotation=None, children=None):
    return part(name, "Box", material, position, rotation, children=children, size=list(size))


def cylinder(name, material, position, radius, height, rotation=None, segments=16):
    return part(name, "Cylinder", material, position, rotation, radius=radius, height=height, segments=segments)


def capsule(name, material, position, radius, height, rotation=None, children=None):
    return part(name, "Capsule", material, position, rotation, children=children, radius=radius, height=height,
                segments=12)


def sphere(name, material, position, radius, scale=None, segments=16):
    return part(name, "Sphere", material, position, None, scale, radius=radius, segments=segments, rings=10)


def audio(name, position=(0, 0, 0)):
    return group(name, position, components=[{"type": "AudioSource", "playOnEnable": False, "loop": True,
                                              "positional": 1, "minDistance": 5, "volume": 0.6}])


def flame(name, position, color):
    return group(name, position, rotation=(0, 180, 0), components=[{
        "type": "ParticleEmitter", "emissionRate": 0, "lifetime": 0.18, "startSpeed": 6, "startSize": 0.16,
        "endSize": 0.04, "startColor": color, "endColor": [1, 0.3, 0.05, 0], "spreadAngle": 6,
        "maxParticles": 80, "additive": True}])


MATERIALS = {
    "BikeLivery": {"color": [1, 1, 1, 1], "texture": "vexl-t1", "specular": 0.6, "shininess": 64},
    "RiderSuit": {"color": [1, 1, 1, 1], "texture": "biker_t01", "specular": 0.25, "shininess": 20},
    "BikeFrame": {"color": [0.12, 0.12, 0.13, 1], "specular": 0.3, "shininess": 30},
    "BikeChrome": {"color": [0.78, 0.8, 0.84, 1], "specular": 1.0, "shininess": 90},
    "BikeEngine": {"color": [0.32, 0.33, 0.35, 1], "specular": 0.5, "shininess": 40},
    "BikeSeat": {"color": [0.08, 0.08, 0.09, 1], "specular": 0.1, "shininess": 8},
    "BikeTyre": {"color": [0.06, 0.06, 0.06, 1], "specular": 0.05, "shininess": 6},
    "BikeRim": {"color": [0.22, 0.23, 0.25, 1], "specular": 0.7, "shininess": 60},
    "RiderVisor": {"color": [0.05, 0.07, 0.12, 1], "specular": 1.0, "shininess": 120},
    "RiderGlove": {"color": [0.1, 0.1, 0.1, 1], "specular": 0.1, "shininess": 10},
    "Headlight": {"color": [1, 1, 0.9, 1], "emission": [1.4, 1.4, 1.2], "lit": False},
    "BrakeLight": {"color": [1, 0.1, 0.08, 1], "emission": [1.6, 0.1, 0.05], "lit": False},
    "TailLight": {"color": [0.45, 0.05, 0.05, 1], "specular": 0.6},
    "CarPaintRed": {"color": [0.78, 0.08, 0.06, 1], "specular": 0.8, "shininess": 80},
    "CarPaintBlue": {"color": [0.1, 0.3, 0.75, 1], "specular": 0.8, "shininess": 80},
    "CarGlass": {"color": [0.1, 0.14, 0.2, 1], "specular": 1.0, "shininess": 120},
    "CarInterior": {"color": [0.15, 0.14, 0.13, 1], "specular": 0.05},
    # The R's own finish: black livery in the showroom (a race paints the look chosen on the
    # title over it), a gold frame and gold rims, a blacked-out engine.
    "BikeLiveryR": {"color": [1, 1, 1, 1], "texture": "vexl-t5", "specular": 0.7, "shininess": 80},
    "BikeFrameR": {"color": [0.86, 0.62, 0.12, 1], "specular": 0.7, "shininess": 70},
    "BikeRimR": {"color": [0.9, 0.7, 0.18, 1], "specular": 0.9, "shininess": 90},
    "BikeEngineR": {"color": [0.09, 0.09, 0.1, 1], "specular": 0.4, "shininess": 40},
}
# The Vexl R wears its own finish in place of the Vexl's.
R_FINISH = {"BikeLivery": "BikeLiveryR", "BikeFrame": "BikeFrameR", "BikeRim": "BikeRimR",
            "BikeEngine": "BikeEngineR"}

# The ground kinds, by the textures the tracks paint them with: a tyre squeals on the
# road, drums on the kerbs, swishes on grass and snow and crunches on loose ground,
# and slides sooner the looser the ground.
def surface(name, texture, sound, sideways, forward):
    return {"surfaceName": name, "texture": texture, "skidSound": sound, "sidewaySlipLimit": sideways,
            "forwardSlipLimit": forward}


SURFACES = [
    surface("Asphalt", "road/asphalt", "skid_asphalt", 0.25, 0.6),
    surface("Kerb", "road/kerb", "skid_kerb", 0.2, 0.5),
    surface("Grass", "ground/grass", "skid_grass", 0.12, 0.3),
    surface("Gravel", "ground/gravel", "skid_gravel", 0.08, 0.2),
    surface("Sand", "ground/sand", "skid_gravel", 0.08, 0.2),
    surface("Dirt", "ground/dirt", "skid_gravel", 0.1, 0.25),
    surface("Snow", "ground/snow", "skid_grass", 0.06, 0.15),
]


def physics_wheel(name, position, radius, t):
    return group(name, position, components=[
        {"type": "PhysicsWheel", "radius": radius, "suspensionDistance": t["suspension"], "spring": t["spring"],
         "damper": t["damper"], "targetPosition": 0.5, "mass": t["wheelMass"],
         "forwardFriction": t["forwardFriction"], "sidewaysFriction": t["sidewaysFriction"]},
        {"type": "AudioSource", "playOnEnable": False, "loop": True, "positional": 1, "minDistance": 4,
         "volume": 0},
        {"type": "Wheels", "skidAudioSource": "", "surfaceTypes": SURFACES, "_skidSound": "skid"}])


REFERENCE_FIELDS = {"FrontWT", "RearWT", "FrontWC", "RearWC", "engineAudioSource", "nitroAudioSource", "chassis",
                    "handlebars", "brakelightGroup", "nitroGroup", "m_Animation", "m_Bike", "m_Biker",
                    "FL_Wheel", "FR_Wheel", "RL_Wheel", "RR_Wheel", "FL_WheelCollider", "FR_WheelCollider",
                    "RL_WheelCollider", "RR_WheelCollider", "steeringWheel"}


def anchor_references(root):
    """References in a file start at its root object; a wheel's skid source is the
    audio source on its own object."""
    name = root["name"]

    def walk(obj, path):
        for component in obj.get("components", []):
            for key in list(component):
                if key in REFERENCE_FIELDS:
                    component[key] = name + "/" + component[key]
            if component.get("type") == "Wheels":
                component["skidAudioSource"] = path
        for child in obj.get("children", []):
            walk(child, path + "/" + child["name"])

    walk(root, name)


# ---- the motorbike --------------------------------------------------------------------

def bike_wheel(name, z, radius, width):
    # The visual wheel: tyre, rim, hub and spokes (so the spin shows), turned to roll about x.
    tube = width * 0.5
    return group(name, (0, radius, z), tag="Wheel", children=[
        part("Tyre", "Torus", "BikeTyre", rotation=(0, 0, 90), radius=radius - tube, tubeRadius=tube,
             segments=28, sides=10),
        cylinder("Rim", "BikeRim", (0, 0, 0), radius - tube * 1.6, width * 0.45, rotation=(0, 0, 90), segments=20),
        cylinder("Hub", "BikeChrome", (0, 0, 0), 0.06, width * 1.2, rotation=(0, 0, 90)),
        box("Spoke A", "BikeChrome", (0, 0, 0), (width * 0.5, (radius - tube) * 1.9, 0.035)),
        box("Spoke B", "BikeChrome", (0, 0, 0), (width * 0.5, 0.035, (radius - tube) * 1.9)),
        box("Disc Mark", "BikeChrome", (width * 0.3, radius * 0.45, 0), (0.02, 0.08, 0.08)),
    ])


def rider():
    # Seated on the bike, hands on the grips; the clips turn the torso, head and arms.
    arm = lambda side: group(side + " Arm", (0.2 if side == "Right" else -0.2, 0.22, 0.02),
                             rotation=(62, 0, 10 if side == "Right" else -10), children=[
        capsule("Upper", "RiderSuit", (0, 0, 0.14), 0.055, 0.32, rotation=(90, 0, 0)),
        group("Elbow", (0, 0, 0.29), rotation=(-25, 0, 0), children=[
            capsule("Forearm", "RiderSuit", (0, 0, 0.13), 0.05, 0.3, rotation=(90, 0, 0)),
            sphere("Glove", "RiderGlove", (0, 0, 0.28), 0.055)])])
    leg = lambda side: group(side + " Leg", (0.14 if side == "Right" else -0.14, 0, 0),
                             rotation=(-70, 0, 0), children=[
        capsule("Thigh", "RiderSuit", (0, 0, 0.2), 0.075, 0.44, rotation=(90, 0, 0)),
        group("Knee", (0, 0, 0.42), rotation=(110, 0, 0), children=[
            capsule("Shin", "RiderSuit", (0, 0, 0.2), 0.06, 0.42, rotation=(90, 0, 0)),
            box("Boot", "RiderGlove", (0, -0.02, 0.42), (0.1, 0.14, 0.16))])])
    return group("Rider", (0, 0.98, -0.22), components=[
        {"type": "Animation", "library": "Rider", "clip": "idle", "playAutomatically": True}], children=[
        sphere("Hips", "RiderSuit", (0, 0, 0), 0.15, scale=(1.2, 0.8, 1)),
        leg("Left"), leg("Right"),
        group("Torso", (0, 0.06, 0), rotation=(15, 0, 0), children=[
            part("Body", "Capsule", "RiderSuit", (0, 0.24, 0), None, (1.25, 1, 0.85), radius=0.15, height=0.52,
                 segments=14),
            box("Hump", "BikeFrame", (0, 0.36, -0.12), (0.22, 0.22, 0.1)),
            arm("Left"), arm("Right"),
            group("Neck", (0, 0.5, 0.02), children=[
                sphere("Helmet", "RiderSuit", (0, 0.13, 0.02), 0.15),
                part("Visor", "Sphere", "RiderVisor", (0, 0.13, 0.09), None, (0.85, 0.55, 0.75), radius=0.14,
                     segments=16, rings=10)])])])


def repaint(obj, finish):
    """Swaps the materials of every part of obj's tree by the finish's table."""
    for component in obj.get("components", []):
        if "materials" in component:
            component["materials"] = [finish.get(m, m) for m in component["materials"]]
    for child in obj.get("children", []):
        repaint(child, finish)


def motorbike(name, tag, t, controller_extra=None, player=True, finish=None):
    r = t["wheelRadius"]
    wheelbase = t["wheelbase"]
    fz, rz = wheelbase / 2, -wheelbase / 2
    wheel_y = r + t["suspension"] * 0.5
    controller = {
        "type": "Motorbike_Controller",
        "FrontWT": "Chassis/Wheel Front", "RearWT": "Chassis/Wheel Rear", "FrontWC": "FrontWC", "RearWC": "RearWC",
        "engineTorque": t["engineTorque"], "brakeTorque": t["brakeTorque"], "maxSteerAngle": t["maxSteerAngle"],
        "topSpeed": t["topSpeed"], "boost": t["boost"], "numberOfGears": 6, "centerOfMass": t["centerOfMass"],
        "downforce": t["downforce"], "leanAmount": t["leanAmount"], "maxLeanAngle": t["maxLeanAngle"],
        "leanDamping": 2.5, "steerHelper": t["steerHelper"], "traction": t["traction"],
        "engineAudioSource": "Engine Sound", "nitroAudioSource": "Nitro Sound",
        "engineSound": t["engineSound"], "nitroSound": "nitro", "crashSounds": ["crash1", "crash2", "crash3"],
        "controllable": True, "canSlipstream": True, "nitro": True,
        "chassis": "Chassis", "handlebars": "Chassis/Handlebars", "brakelightGroup": "Chassis/Brake Lights",
        "nitroGroup": "Chassis/Nitro", "brakeForce": t["brakeForce"], "nitroBoostAmount": t["nitroBoostAmount"],
        "slipstreamRayHeight": 0.9,
        "m_Animation": "Chassis/Rider", "m_Bike": "Chassis/Fairing", "m_Biker": "Chassis/Rider/Torso/Body",
    }
    controller.update(controller_extra or {})
    components = [
        {"type": "RigidBody", "mass": t["mass"], "angularDrag": 2, "continuousCollision": True},
        {"type": "Statistics"},
        tracker(),
        controller,
        # Bike and rider drawn together: a draw per material, not per part.
        {"type": "MeshGroupRenderer"},
    ] + drivers(player)
    bike_parts = [
        # The livery: the fairing carries the skin, the tank and tail share its material.
        box("Fairing", "BikeLivery", (0, 0.78, 0.42), (0.36, 0.42, 0.5), rotation=(-28, 0, 0), children=[
            box("Screen", "RiderVisor", (0, 0.25, 0.08), (0.3, 0.16, 0.03), rotation=(-20, 0, 0)),
            box("Headlight", "Headlight", (0, -0.02, 0.26), (0.2, 0.1, 0.02))]),
        part("Tank", "Sphere", "BikeLivery", (0, 0.9, 0.08), None, (0.34, 0.24, 0.5), radius=0.5,
             segments=18, rings=10),
        box("Seat", "BikeSeat", (0, 0.9, -0.28), (0.26, 0.07, 0.42)),
        box("Tail", "BikeLivery", (0, 0.9, -0.6), (0.24, 0.16, 0.36), rotation=(12, 0, 0)),
        box("Belly Pan", "BikeLivery", (0, 0.42, 0.12), (0.32, 0.12, 0.52)),
        box("Frame Left", "BikeFrame", (-0.13, 0.72, -0.05), (0.04, 0.08, 0.9), rotation=(-12, 0, 0)),
        box("Frame Right", "BikeFrame", (0.13, 0.72, -0.05), (0.04, 0.08, 0.9), rotation=(-12, 0, 0)),
        box("Engine", "BikeEngine", (0, 0.55, 0.05), (0.3, 0.3, 0.42), children=[
            cylinder("Cylinder Head", "BikeChrome", (0, 0.2, 0.08), 0.1, 0.16)]),
        cylinder("Exhaust", "BikeChrome", (0.16, 0.62, -0.62), 0.06, 0.5, rotation=(-80, 0, 0)),
        box("Swingarm", "BikeFrame", (0.08, wheel_y + 0.05, rz / 2), (0.05, 0.07, wheelbase / 2), rotation=(-6, 0, 0)),
        group("Fork", (0, 0.55, fz - 0.08), rotation=(-24, 0, 0), children=[
            cylinder("Fork Left", "BikeChrome", (-0.09, 0.12, 0), 0.025, 0.62),
            cylinder("Fork Right", "BikeChrome", (0.09, 0.12, 0), 0.025, 0.62)]),
        group("Handlebars", (0, 1.05, 0.3), children=[
            cylinder("Bar", "BikeFrame", (0, 0, 0), 0.02, 0.56, rotation=(0, 0, 90)),
            cylinder("Grip Left", "BikeSeat", (-0.26, 0, 0), 0.03, 0.1, rotation=(0, 0, 90)),
            cylinder("Grip Right", "BikeSeat", (0.26, 0, 0), 0.03, 0.1, rotation=(0, 0, 90))]),
        box("Tail Light", "TailLight", (0, 0.95, -0.79), (0.14, 0.05, 0.02)),
        group("Brake Lights", (0, 0.95, -0.8), active=False, children=[
            box("Lamp", "BrakeLight", (0, 0, 0), (0.15, 0.06, 0.02))]),
        group("Nitro", (0.16, 0.66, -0.88), children=[
            flame("Flame", (0, 0, 0), [0.4, 0.6, 1, 1]),
            flame("Core", (0, 0, -0.02), [1, 0.9, 0.6, 1])]),
        rider(),
        # The visual wheels lean with the chassis; the controller keeps them on the physics wheels' hubs.
        bike_wheel("Wheel Front", fz, r, t["frontWidth"]),
        bike_wheel("Wheel Rear", rz, r, t["rearWidth"]),
    ]
    # The chassis leans about the wheels' hubs, so the leaning frame stays on them.
    for child in bike_parts:
        child["position"][1] -= r
    bike = group("Chassis", (0, r, 0), children=bike_parts)
    root = {"name": name, "tag": tag, "components": components, "children": [
        # The solid body: the bike and its rider; the wheels carry it on their springs.
        group("Collider", (0, 0, 0), components=[
            {"type": "BoxCollider", "size": [0.5, 0.75, wheelbase + 0.3], "center": [0, 0.95, 0]}]),
        # Crossing the finish line is felt by this volume.
        group("Finish Trigger", (0, 0, 0), components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [0.6, 1.2, wheelbase + 0.6], "center": [0, 0.8, 0]}]),
        bike,
        physics_wheel("FrontWC", (0, wheel_y + r * 0.0, fz), r, t),
        physics_wheel("RearWC", (0, wheel_y, rz), r, t),
        audio("Engine Sound", (0, 0.6, 0)),
        audio("Nitro Sound", (0, 0.6, -0.8)),
    ]}
    anchor_references(root)
    if finish:
        repaint(root, finish)
    return {"objects": [root]}


BIKE_BASE = {
    "mass": 400, "wheelRadius": 0.32, "wheelbase": 1.42, "frontWidth": 0.12, "rearWidth": 0.17,
    "suspension": 0.16, "spring": 80000, "damper": 5000, "wheelMass": 15,
    "forwardFriction": {"peakSlip": 0.3, "peakGrip": 1.2, "slideSlip": 0.8, "slideGrip": 0.8,
                        "stiffness": 1.0},
    "sidewaysFriction": {"peakSlip": 0.25, "peakGrip": 1.2, "slideSlip": 0.6, "slideGrip": 0.9,
                         "stiffness": 1.0},
    "engineTorque": 1000, "brakeTorque": 1000, "maxSteerAngle": 30, "topSpeed": 150, "boost": 4000,
    "centerOfMass": [0, 0.35, 0], "downforce": 100, "leanAmount": 60, "maxLeanAngle": 40, "steerHelper": 0.5,
    "traction": 0.5, "brakeForce": 3000, "nitroBoostAmount": 5000, "engineSound": "engine_bike",
}


def tuned(**changes):
    t = dict(BIKE_BASE)
    t.update(changes)
    return t


# ---- the cars -------------------------------------------------------------------------

def car_wheel(name, position, radius, width, rim):
    return group(name, position, tag="Wheel", children=[
        cylinder("Tyre", "BikeTyre", (0, 0, 0), radius, width, rotation=(0, 0, 90), segments=24),
        cylinder("Rim", rim, (0, 0, 0), radius * 0.62, width * 1.04, rotation=(0, 0, 90), segments=16),
        box("Spoke", "BikeFrame", (0, 0, 0), (width * 1.08, radius * 1.1, 0.06))])


def car(name, tag, paint, propulsion, t, player=True, hatch=False):
    r, track, wheelbase = t["wheelRadius"], t["track"], t["wheelbase"]
    wheel_y = r + t["suspension"] * 0.5
    fz, rz, x = wheelbase / 2, -wheelbase / 2, track / 2
    controller = {
        "type": "Car_Controller", "_propulsion": propulsion,
        "FL_Wheel": "Wheel FL", "FR_Wheel": "Wheel FR", "RL_Wheel": "Wheel RL", "RR_Wheel": "Wheel RR",
        "FL_WheelCollider": "FL", "FR_WheelCollider": "FR", "RL_WheelCollider": "RL", "RR_WheelCollider": "RR",
        "engineTorque": t["engineTorque"], "brakeTorque": t["brakeTorque"], "maxSteerAngle": 30,
        "topSpeed": t["topSpeed"], "boost": t["boost"], "numberOfGears": 6, "centerOfMass": [0, 0.3, 0.05],
        "antiRollAmount": 8000, "downforce": 50, "steerHelper": 0.5, "traction": 0.5,
        "engineAudioSource": "Engine Sound", "nitroAudioSource": "Nitro Sound", "engineSound": "engine_car",
        "nitroSound": "nitro", "crashSounds": ["crash1", "crash2", "crash3"], "controllable": True,
        "canSlipstream": True, "nitro": True, "brakelightGroup": "Body/Brake Lights",
        "steeringWheel": "Body/Cabin/Steering Wheel", "nitroGroup": "Body/Nitro", "brakeForce": 2500,
        "nitroBoostAmount": 5000,
    }
    components = [{"type": "RigidBody", "mass": t["mass"], "angularDrag": 0.5, "continuousCollision": True},
                  {"type": "Statistics"}, tracker(), controller, {"type": "MeshGroupRenderer"}] + drivers(player)
    body_y = wheel_y + 0.12
    # A long-nosed coupe with a boot, or a short hatchback whose roof runs to its tail.
    length = wheelbase + (1.1 if hatch else 1.5)
    front, rear = length / 2 + (0.0 if hatch else 0.2), -length / 2 + (0.0 if hatch else 0.2)
    cabin_z, roof_length = (-0.35, 1.75) if hatch else (-0.15, 1.3)
    rear_glass = box("Rear Window", "CarGlass", (0, 0.2, -roof_length / 2 - 0.12), (track - 0.15, 0.5, 0.05),
                     rotation=(22 if hatch else 50, 0, 0))
    shell = [
        box("Lower Body", paint, (0, body_y + 0.12, (front + rear) / 2), (track + 0.2, 0.42, length)),
        box("Bonnet", paint, (0, body_y + 0.36, front - (0.5 if hatch else 0.65)), (track + 0.1, 0.08,
                                                                               0.9 if hatch else 1.3),
            rotation=(6 if hatch else 4, 0, 0)),
        box("Front Bumper", "BikeFrame", (0, body_y - 0.02, front + 0.02), (track + 0.22, 0.2, 0.16)),
        box("Rear Bumper", "BikeFrame", (0, body_y - 0.02, rear - 0.02), (track + 0.22, 0.2, 0.16)),
    ]
    if not hatch:
        shell.append(box("Boot", paint, (0, body_y + 0.36, rear + 0.4), (track + 0.1, 0.1, 0.8)))
        shell.append(box("Spoiler", "BikeFrame", (0, body_y + 0.62, rear + 0.25), (track, 0.05, 0.3)))
    else:
        shell.append(box("Roof Spoiler", paint, (0, body_y + 0.92, rear + 0.35), (track - 0.2, 0.05, 0.25),
                         rotation=(-8, 0, 0)))
    body = group("Body", children=shell + [
        box("Arch FL", paint, (-x, body_y + 0.2, fz), (0.36, 0.2, 0.9)),
        box("Arch FR", paint, (x, body_y + 0.2, fz), (0.36, 0.2, 0.9)),
        box("Arch RL", paint, (-x, body_y + 0.2, rz), (0.36, 0.2, 0.9)),
        box("Arch RR", paint, (x, body_y + 0.2, rz), (0.36, 0.2, 0.9)),
        group("Cabin", (0, body_y + 0.4, cabin_z), children=[
            box("Roof", paint, (0, 0.48, -0.1), (track - 0.15, 0.07, roof_length)),
            box("Windscreen", "CarGlass", (0, 0.24, roof_length / 2 + 0.03), (track - 0.15, 0.5, 0.05),
                rotation=(-55, 0, 0)),
            rear_glass,
            box("Side Left", "CarGlass", (-(track - 0.15) / 2, 0.24, -0.1), (0.04, 0.4, roof_length)),
            box("Side Right", "CarGlass", ((track - 0.15) / 2, 0.24, -0.1), (0.04, 0.4, roof_length)),
            box("Pillar Left", paint, (-(track - 0.15) / 2, 0.24, roof_length / 2 - 0.15), (0.06, 0.5, 0.08),
                rotation=(-35, 0, 0)),
            box("Pillar Right", paint, ((track - 0.15) / 2, 0.24, roof_length / 2 - 0.15), (0.06, 0.5, 0.08),
                rotation=(-35, 0, 0)),
            box("Seats", "CarInterior", (0, 0.05, -0.2), (track - 0.4, 0.3, 0.8)),
            box("Driver", "RiderSuit", (-0.35, 0.12, 0.0), (0.35, 0.32, 0.3)),
            sphere("Driver Helmet", "RiderSuit", (-0.35, 0.36, 0.02), 0.11),
            group("Steering Wheel", (-0.35, 0.28, 0.38), children=[
                part("Rim", "Torus", "BikeFrame", rotation=(70, 0, 0), radius=0.16, tubeRadius=0.025, segments=20,
                     sides=8)])]),
        box("Headlight Left", "Headlight", (-x + 0.15, body_y + 0.22, front - 0.04), (0.3, 0.1, 0.04)),
        box("Headlight Right", "Headlight", (x - 0.15, body_y + 0.22, front - 0.04), (0.3, 0.1, 0.04)),
        box("Tail Light Left", "TailLight", (-x + 0.15, body_y + 0.25, rear + 0.01), (0.3, 0.1, 0.04)),
        box("Tail Light Right", "TailLight", (x - 0.15, body_y + 0.25, rear + 0.01), (0.3, 0.1, 0.04)),
        group("Brake Lights", (0, body_y + 0.25, rear - 0.02), active=False, children=[
            box("Lamp Left", "BrakeLight", (-x + 0.15, 0, 0), (0.32, 0.12, 0.02)),
            box("Lamp Right", "BrakeLight", (x - 0.15, 0, 0), (0.32, 0.12, 0.02))]),
        group("Nitro", (0.35, body_y - 0.05, rear - 0.15), children=[
            flame("Flame", (0, 0, 0), [0.4, 0.6, 1, 1]), flame("Core", (0, 0, -0.02), [1, 0.9, 0.6, 1])]),
        cylinder("Exhaust", "BikeChrome", (0.35, body_y - 0.05, rear - 0.05), 0.06, 0.25, rotation=(90, 0, 0)),
    ])
    children = [
        group("Collider", components=[{"type": "BoxCollider", "size": [track + 0.2, 0.8, length],
                                       "center": [0, body_y + 0.3, (front + rear) / 2]}]),
        group("Finish Trigger", components=[{"type": "BoxCollider", "isTrigger": True,
                                             "size": [track + 0.3, 1.2, length + 0.2],
                                             "center": [0, body_y + 0.3, (front + rear) / 2]}]),
        body,
    ]
    for label, px, pz in (("FL", -x, fz), ("FR", x, fz), ("RL", -x, rz), ("RR", x, rz)):
        children.append(car_wheel("Wheel " + label, (px, r, pz), r, 0.24, "BikeChrome"))
        children.append(physics_wheel(label, (px, wheel_y, pz), r, t))
    children += [audio("Engine Sound", (0, 0.6, fz)), audio("Nitro Sound", (0, 0.4, rz - 1))]
    root = {"name": name, "tag": tag, "components": components, "children": children}
    anchor_references(root)
    return {"objects": [root]}


CAR_BASE = {
    "mass": 1000, "wheelRadius": 0.34, "track": 1.6, "wheelbase": 2.6, "suspension": 0.16, "spring": 60000,
    "damper": 6000, "wheelMass": 20, "engineTorque": 1400, "brakeTorque": 20000, "topSpeed": 150, "boost": 1500,
    "forwardFriction": {"peakSlip": 0.3, "peakGrip": 1.2, "slideSlip": 0.8, "slideGrip": 0.8,
                        "stiffness": 1.0},
    "sidewaysFriction": {"peakSlip": 0.25, "peakGrip": 1.2, "slideSlip": 0.6, "slideGrip": 0.9,
                         "stiffness": 1.0},
}


def clip(name, length, wrap, tracks):
    return {"name": name, "length": length, "wrapMode": wrap, "tracks": [
        {"path": path, "property": "rotation", "keys": keys} for path, keys in tracks]}


def rider_clips():
    # The torso crouches behind the screen once the bike moves, leans and looks into
    # the turns and turns round to look back while reversing.
    arm_l, arm_r = [62, 0, -10], [62, 0, 10]
    return {"clips": [
        clip("idle", 1, "Loop", [("Torso", [[0, [15, 0, 0]]]), ("Torso/Neck", [[0, [0, 0, 0]]]),
                                 ("Torso/Left Arm", [[0, arm_l]]), ("Torso/Right Arm", [[0, arm_r]])]),
        clip("drive-start", 1, "Once", [
            ("Torso", [[0, [15, 0, 0]], [0.4, [44, 0, 0]], [1, [38, 0, 0]]]),
            ("Torso/Neck", [[0, [0, 0, 0]], [1, [-22, 0, 0]]]),
            ("Torso/Left Arm", [[0, arm_l], [1, [40, 0, -10]]]),
            ("Torso/Right Arm", [[0, arm_r], [1, [40, 0, 10]]])]),
        clip("drive-loop", 1.2, "Loop", [
            ("Torso", [[0, [38, 0, 0]], [0.6, [40, 0, 0]], [1.2, [38, 0, 0]]]),
            ("Torso/Neck", [[0, [-22, 0, 0]], [0.6, [-20, 0, 0]], [1.2, [-22, 0, 0]]]),
            ("Torso/Left Arm", [[0, [40, 0, -10]]]), ("Torso/Right Arm", [[0, [40, 0, 10]]])]),
        clip("drive-left", 0.8, "Loop", [
            ("Torso", [[0, [36, -10, 14]], [0.4, [37, -11, 15]], [0.8, [36, -10, 14]]]),
            ("Torso/Neck", [[0, [-20, -22, 6]]]),
            ("Torso/Left Arm", [[0, [52, 0, -4]]]), ("Torso/Right Arm", [[0, [30, 0, 16]]])]),
        clip("drive-right", 0.8, "Loop", [
            ("Torso", [[0, [36, 10, -14]], [0.4, [37, 11, -15]], [0.8, [36, 10, -14]]]),
            ("Torso/Neck", [[0, [-20, 22, -6]]]),
            ("Torso/Left Arm", [[0, [30, 0, -16]]]), ("Torso/Right Arm", [[0, [52, 0, 4]]])]),
        clip("backwards", 1, "Loop", [
            ("Torso", [[0, [12, 28, 0]]]),
            ("Torso/Neck", [[0, [5, 95, 0]], [0.5, [5, 105, 0]], [1, [5, 95, 0]]]),
            ("Torso/Left Arm", [[0, [70, 0, -6]]]), ("Torso/Right Arm", [[0, [55, 0, 20]]])]),
    ]}


def main():
    dump("animations/Rider.json", rider_clips())
    for name, data in MATERIALS.items():
        dump("materials/%s.json" % name, data)
    # The player's bikes: a balanced one and a sharper, faster one.
    dump("templates/PlayerVehicles/Vexl.json", motorbike("Vexl", "Player", tuned()))
    dump("templates/PlayerVehicles/Vexl R.json", motorbike("Vexl R", "Player", tuned(
        topSpeed=165, engineTorque=1150, boost=4400, maxSteerAngle=26, steerHelper=0.6,
        brakeForce=3400, engineSound="engine_high", mass=380), finish=R_FINISH))
    dump("templates/Opponents/Rival.json", motorbike("Rival", "Opponent", tuned(), player=False))
    dump("templates/Opponents/Rival R.json", motorbike("Rival R", "Opponent", tuned(
        topSpeed=160, engineTorque=1100, boost=4200, maxSteerAngle=27), player=False))
    dump("templates/Cars/Coupe.json", car("Coupe", "Player", "CarPaintRed", "RWD", CAR_BASE))
    dump("templates/Cars/Hatch.json", car("Hatch", "Player", "CarPaintBlue", "FWD", dict(CAR_BASE, mass=950), hatch=True))


if __name__ == "__main__":
    main()
