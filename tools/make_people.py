#!/usr/bin/env python3
"""Writes the people of the town-square level: one living prefab and one corpse prefab per
look, and the clips they play.

    python3 tools/make_people.py          # from the repository's top folder

Every person is the same jointed body (Pelvis, Torso, Head, LeftArm, RightArm, LeftLeg,
RightLeg, each part's origin at its joint) dressed differently; the clips turn the parts by
name and the corpse takes the living pose by name, so the two trees must match part for
part. That is why they are written by this script and not by hand: change a look or a
measure here and run it again. Only the standard library is used.

Output: content/prefabs/person_<look>.yaml, content/prefabs/corpse_<look>.yaml,
content/clips/person.yaml and content/clips/guard.yaml (guards hold a rifle, which their
clips move too).
"""

from __future__ import annotations

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, os.pardir, "content")

# --- The body -------------------------------------------------------------------------------
# Metres; the root stands at the feet, +z forward, +x to the person's right.

PELVIS_AT = (0, 0.98, 0)
TORSO_AT = (0, 0.08, 0)       # the waist, from the pelvis
HEAD_AT = (0, 0.55, 0)        # the base of the neck, from the waist
SHOULDER_X = 0.27
SHOULDER_Y = 0.46             # from the waist
HIP_X = 0.1
HIP_Y = -0.06                 # from the pelvis

# Part: (parent path, joint position, mass in kg, swing and twist limits of its joint).
PARTS = {
    "Pelvis": ("", PELVIS_AT, 10, None),
    "Torso": ("Pelvis", TORSO_AT, 16, (25, 15)),
    "Head": ("Pelvis/Torso", HEAD_AT, 5, (35, 25)),
    "LeftArm": ("Pelvis/Torso", (-SHOULDER_X, SHOULDER_Y, 0), 3, (70, 30)),
    "RightArm": ("Pelvis/Torso", (SHOULDER_X, SHOULDER_Y, 0), 3, (70, 30)),
    "LeftLeg": ("Pelvis", (-HIP_X, HIP_Y, 0), 7, (50, 15)),
    "RightLeg": ("Pelvis", (HIP_X, HIP_Y, 0), 7, (50, 15)),
}
ORDER = ["Pelvis", "Torso", "Head", "LeftArm", "RightArm", "LeftLeg", "RightLeg"]

# Hit zones of the living body: the shapes follow the visible parts. (kind, fields)
ZONES = {
    "Pelvis": ("BoxCollider", {"size": [0.34, 0.2, 0.21], "center": [0, -0.02, 0]}),
    "Torso": ("BoxCollider", {"size": [0.4, 0.5, 0.24], "center": [0, 0.25, 0]}),
    "Head": ("SphereCollider", {"radius": 0.14, "center": [0, 0.18, 0.01]}),
    "LeftArm": ("CapsuleCollider", {"radius": 0.075, "height": 0.72, "center": [0, -0.32, 0]}),
    "RightArm": ("CapsuleCollider", {"radius": 0.075, "height": 0.72, "center": [0, -0.32, 0]}),
    "LeftLeg": ("CapsuleCollider", {"radius": 0.085, "height": 0.92, "center": [0, -0.46, 0]}),
    "RightLeg": ("CapsuleCollider", {"radius": 0.085, "height": 0.92, "center": [0, -0.46, 0]}),
}
# The corpse's bones: a little smaller, so that joined bones never start inside each other.
BONES = {
    "Pelvis": ("BoxCollider", {"size": [0.32, 0.18, 0.2], "center": [0, -0.02, 0]}),
    "Torso": ("BoxCollider", {"size": [0.38, 0.46, 0.22], "center": [0, 0.26, 0]}),
    "Head": ("SphereCollider", {"radius": 0.12, "center": [0, 0.19, 0]}),
    "LeftArm": ("CapsuleCollider", {"radius": 0.06, "height": 0.66, "center": [0, -0.36, 0]}),
    "RightArm": ("CapsuleCollider", {"radius": 0.06, "height": 0.66, "center": [0, -0.36, 0]}),
    "LeftLeg": ("CapsuleCollider", {"radius": 0.075, "height": 0.8, "center": [0, -0.48, 0]}),
    "RightLeg": ("CapsuleCollider", {"radius": 0.075, "height": 0.8, "center": [0, -0.48, 0]}),
}

# --- Looks ----------------------------------------------------------------------------------

SHOE_DARK = [0.14, 0.1, 0.08]
SHOE_WHITE = [0.9, 0.9, 0.88]
EYES = [0.08, 0.06, 0.05]

LOOKS = {
    "clay": {
        "name": "MrClay",
        "about": "Mr. Clay, the target: a clay-brown suit, cream shirt, red tie and a fedora.",
        "tag": "Target",
        "skin": [0.86, 0.66, 0.52],
        "top": [0.6, 0.37, 0.22],
        "sleeves": [0.6, 0.37, 0.22],
        "bottom": [0.5, 0.3, 0.18],
        "shoes": SHOE_DARK,
        "hair": [0.3, 0.26, 0.24],
        "hairstyle": "short",
        "hat": "fedora",
        "hat_colour": [0.34, 0.23, 0.15],
        "band": [0.14, 0.1, 0.08],
        "shirt": [0.94, 0.9, 0.8],
        "tie": [0.55, 0.08, 0.08],
        "enemy": {"Speed": 1.3, "beforeAnimation": "Idle", "afterAnimation": "Walk",
                  "beforeAlert": 0, "afterAlert": 1},
    },
    "tourist": {
        "name": "Tourist",
        "about": "A passer-by: red T-shirt, jeans and a white cap.",
        "tag": "Innocent",
        "skin": [0.93, 0.76, 0.64],
        "top": [0.82, 0.2, 0.16],
        "sleeves": [0.93, 0.76, 0.64],
        "short_sleeves": [0.82, 0.2, 0.16],
        "bottom": [0.24, 0.34, 0.55],
        "shoes": SHOE_WHITE,
        "hair": [0.42, 0.27, 0.14],
        "hairstyle": "short",
        "hat": "cap",
        "hat_colour": [0.95, 0.95, 0.93],
        "enemy": {"Speed": 1.6, "beforeAnimation": "Walk", "afterAnimation": "Run",
                  "beforeAlert": 1, "afterAlert": 1},
    },
    "lady": {
        "name": "Lady",
        "about": "A passer-by: a sunflower-yellow dress, long dark hair.",
        "tag": "Innocent",
        "skin": [0.72, 0.52, 0.38],
        "top": [0.96, 0.78, 0.2],
        "sleeves": [0.72, 0.52, 0.38],
        "short_sleeves": [0.96, 0.78, 0.2],
        "bottom": [0.72, 0.52, 0.38],
        "skirt": [0.96, 0.78, 0.2],
        "shoes": [0.55, 0.12, 0.12],
        "hair": [0.12, 0.08, 0.06],
        "hairstyle": "long",
        "enemy": {"Speed": 1.4, "beforeAnimation": "Walk", "afterAnimation": "Run",
                  "beforeAlert": 1, "afterAlert": 1},
    },
    "student": {
        "name": "Student",
        "about": "A passer-by: a green hoodie, grey trousers and white trainers.",
        "tag": "Innocent",
        "skin": [0.55, 0.38, 0.26],
        "top": [0.2, 0.52, 0.34],
        "sleeves": [0.2, 0.52, 0.34],
        "bottom": [0.42, 0.43, 0.46],
        "shoes": SHOE_WHITE,
        "hair": [0.08, 0.07, 0.07],
        "hairstyle": "short",
        "hood": [0.17, 0.45, 0.3],
        "enemy": {"Speed": 1.7, "beforeAnimation": "Walk", "afterAnimation": "Run",
                  "beforeAlert": 1, "afterAlert": 1},
    },
    "office": {
        "name": "OfficeWorker",
        "about": "A passer-by: a white shirt, navy trousers, fair hair.",
        "tag": "Innocent",
        "skin": [0.96, 0.8, 0.69],
        "top": [0.93, 0.93, 0.91],
        "sleeves": [0.93, 0.93, 0.91],
        "bottom": [0.16, 0.2, 0.32],
        "shoes": SHOE_DARK,
        "hair": [0.86, 0.72, 0.42],
        "hairstyle": "short",
        "tie": [0.2, 0.3, 0.6],
        "enemy": {"Speed": 1.5, "beforeAnimation": "Walk", "afterAnimation": "Run",
                  "beforeAlert": 1, "afterAlert": 1},
    },
    "guard": {
        "name": "Guard",
        "about": ("A guard: a dark uniform and beret, a rifle whose muzzle flashes once the "
                  "first shot is heard."),
        "tag": "Untagged",
        "skin": [0.8, 0.6, 0.46],
        "top": [0.13, 0.15, 0.2],
        "sleeves": [0.13, 0.15, 0.2],
        "bottom": [0.11, 0.12, 0.16],
        "shoes": [0.05, 0.05, 0.05],
        "hair": [0.1, 0.08, 0.07],
        "hairstyle": "short",
        "hat": "beret",
        "hat_colour": [0.06, 0.06, 0.08],
        "belt": [0.05, 0.05, 0.05],
        "rifle": True,
        "enemy": {"Speed": 2.2, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 1},
    },
}

# --- A tiny YAML writer (flow style inside each entity) --------------------------------------


def num(v: float) -> str:
    text = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def flow(v) -> str:
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, (int, float)):
        return num(v)
    if isinstance(v, str):
        return v
    if isinstance(v, (list, tuple)):
        return "[" + ", ".join(flow(x) for x in v) + "]"
    if isinstance(v, dict):
        return "{" + ", ".join(f"{k}: {flow(x)}" for k, x in v.items()) + "}"
    raise TypeError(v)


def entity(name, components=(), children=(), **kw):
    e = {"name": name, "components": list(components), "children": list(children)}
    e.update(kw)
    return e


def write_entity(e, indent: int, out: list[str]) -> None:
    pad = " " * indent
    out.append(f"{pad}- name: {e['name']}")
    for key in ("tag", "layer", "active", "position", "rotation", "scale"):
        if key in e:
            out.append(f"{pad}  {key}: {flow(e[key])}")
    if e["components"]:
        out.append(f"{pad}  components:")
        for kind, fields in e["components"]:
            out.append(f"{pad}    - {kind}: {flow(fields)}")
    if e["children"]:
        out.append(f"{pad}  children:")
        for child in e["children"]:
            write_entity(child, indent + 4, out)


def mesh(name, shape, colour, position, scale, rotation=None, layer=None):
    kw = {"position": position, "scale": scale}
    if rotation:
        kw["rotation"] = rotation
    if layer is not None:
        kw["layer"] = layer
    return entity(name, [("MeshRenderer", {"mesh": shape, "color": colour})], **kw)


# --- Dressing a part --------------------------------------------------------------------------


def head_meshes(look):
    skin = look["skin"]
    out = [
        mesh("Neck", "cylinder", skin, [0, 0.04, 0], [0.11, 0.05, 0.11]),
        mesh("Skull", "sphere", skin, [0, 0.19, 0], [0.22, 0.26, 0.24]),
        mesh("Nose", "sphere", [c * 0.92 for c in skin], [0, 0.17, 0.12], [0.04, 0.06, 0.05]),
        mesh("EyeLeft", "sphere", EYES, [-0.05, 0.22, 0.105], [0.035, 0.03, 0.02]),
        mesh("EyeRight", "sphere", EYES, [0.05, 0.22, 0.105], [0.035, 0.03, 0.02]),
    ]
    hair = look["hair"]
    if look["hairstyle"] == "long":
        out.append(mesh("Hair", "sphere", hair, [0, 0.23, -0.02], [0.25, 0.25, 0.26]))
        out.append(mesh("HairBack", "box", hair, [0, 0.08, -0.08], [0.24, 0.3, 0.1]))
    else:
        out.append(mesh("Hair", "sphere", hair, [0, 0.245, -0.025], [0.235, 0.2, 0.25]))
    hat = look.get("hat")
    if hat == "fedora":
        out.append(mesh("HatBrim", "cylinder", look["hat_colour"], [0, 0.31, 0],
                        [0.4, 0.012, 0.4]))
        out.append(mesh("HatCrown", "cylinder", look["hat_colour"], [0, 0.37, 0],
                        [0.25, 0.06, 0.26]))
        out.append(mesh("HatBand", "cylinder", look["band"], [0, 0.335, 0],
                        [0.255, 0.018, 0.265]))
    elif hat == "cap":
        out.append(mesh("Cap", "sphere", look["hat_colour"], [0, 0.27, 0], [0.245, 0.16, 0.26]))
        out.append(mesh("Peak", "box", look["hat_colour"], [0, 0.27, 0.15], [0.18, 0.02, 0.12]))
    elif hat == "beret":
        out.append(mesh("Beret", "cylinder", look["hat_colour"], [-0.02, 0.31, 0],
                        [0.27, 0.035, 0.27], rotation=[0, 0, 8]))
    if look.get("hood"):
        out.append(mesh("Hood", "sphere", look["hood"], [0, 0.07, -0.1], [0.26, 0.16, 0.14]))
    return out


def torso_meshes(look):
    out = [mesh("Mesh", "box", look["top"], [0, 0.25, 0], [0.4, 0.5, 0.23])]
    if look.get("shirt"):
        out.append(mesh("Shirt", "box", look["shirt"], [0, 0.38, 0.112], [0.14, 0.22, 0.01]))
    if look.get("tie"):
        out.append(mesh("Tie", "box", look["tie"], [0, 0.33, 0.12], [0.05, 0.28, 0.01]))
    if look.get("skirt"):
        out.append(mesh("Waist", "box", look["skirt"], [0, 0.02, 0], [0.36, 0.06, 0.24]))
    if look.get("belt"):
        out.append(mesh("Belt", "box", look["belt"], [0, 0.03, 0], [0.41, 0.06, 0.24]))
    if look.get("rifle"):
        out.append(guard_rifle())
    return out


def arm_meshes(look, side):
    out = [mesh("Mesh", "capsule", look["sleeves"], [0, -0.28, 0], [0.12, 0.3, 0.12]),
           mesh("Hand", "sphere", look["skin"], [0, -0.62, 0], [0.09, 0.11, 0.09])]
    if look.get("short_sleeves"):
        out.append(mesh("Sleeve", "capsule", look["short_sleeves"], [0, -0.08, 0],
                        [0.14, 0.12, 0.14]))
    return out


def leg_meshes(look):
    out = [mesh("Mesh", "capsule", look["bottom"], [0, -0.42, 0], [0.15, 0.43, 0.15]),
           mesh("Shoe", "box", look["shoes"], [0, -0.88, 0.04], [0.12, 0.08, 0.26])]
    return out


def pelvis_meshes(look):
    if look.get("skirt"):
        return [mesh("Mesh", "box", look["bottom"], [0, -0.02, 0], [0.32, 0.2, 0.2]),
                mesh("Skirt", "cylinder", look["skirt"], [0, -0.14, 0], [0.46, 0.22, 0.36])]
    return [mesh("Mesh", "box", look["bottom"], [0, -0.02, 0], [0.34, 0.2, 0.21])]


def guard_rifle():
    dark = [0.08, 0.08, 0.09]
    metal = [0.22, 0.23, 0.25]
    flash = entity(
        "MuzzleFlash",
        [("ParticleEmitter", {
            "emit": True, "min_size": 0.2, "max_size": 0.42, "min_energy": 0.05,
            "max_energy": 0.1, "min_emission": 30, "max_emission": 45,
            "local_velocity": [0, 0, 3], "rnd_velocity": [0.4, 0.4, 0.4],
            "color": [1.0, 0.88, 0.45, 1], "end_color": [1.0, 0.45, 0.1, 0]})],
        position=[0, 0.01, 0.52], active=False)
    return entity(
        "GuardRifle",
        children=[
            mesh("Stock", "box", dark, [0, -0.02, -0.24], [0.05, 0.1, 0.22]),
            mesh("Body", "box", metal, [0, 0, 0.02], [0.06, 0.08, 0.3]),
            mesh("Magazine", "box", dark, [0, -0.08, 0.06], [0.04, 0.12, 0.06],
                 rotation=[-12, 0, 0]),
            mesh("Barrel", "cylinder", dark, [0, 0.01, 0.35], [0.025, 0.17, 0.025],
                 rotation=[90, 0, 0]),
            flash,
        ],
        position=RIFLE_REST[0], rotation=RIFLE_REST[1])


DRESS = {
    "Pelvis": pelvis_meshes,
    "Torso": torso_meshes,
    "Head": head_meshes,
    "LeftArm": lambda look: arm_meshes(look, -1),
    "RightArm": lambda look: arm_meshes(look, 1),
    "LeftLeg": leg_meshes,
    "RightLeg": leg_meshes,
}

# The guard's rifle, held low across the chest (from the waist), and raised to the shoulder.
RIFLE_REST = ([0.02, 0.26, 0.2], [28, -22, 0])
RIFLE_RAISED = ([0.12, 0.42, 0.26], [0, -4, 0])

# --- Living and dead ---------------------------------------------------------------------------


def build_tree(look, make_part):
    parts = {name: make_part(name) for name in ORDER}
    for name in ORDER:
        parent = PARTS[name][0]
        if parent:
            parts[parent.split("/")[-1]]["children"].append(parts[name])
    return parts["Pelvis"]


def living(look_id, look):
    root = look["name"]
    effects = {
        "ParticleHit": "prefabs/impact_blood.yaml",
        "DecayFX": "prefabs/blood_mist.yaml",
        "DecayDuration": 3,
        "Sounds": ["sound.hit.flesh"],
        "RootObject": f"/{root}",
        "damageManage": f"/{root}",
    }

    def part(name):
        kind, fields = ZONES[name]
        zone = "Hit_Head" if name == "Head" else "Hit_Body"
        # Triggers: the character controller sweeps past its own body's zones, and ray casts
        # (the rifle's hit rays) still find them.
        collider = dict(fields, is_trigger=True)
        return entity(name, [(kind, collider), (zone, effects)], DRESS[name](look),
                      tag=look["tag"], position=list(PARTS[name][1]))

    clips = "clips/guard.yaml" if look.get("rifle") else "clips/person.yaml"
    components = [
        ("CharacterController", {"radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}),
        ("Animation", {"clips": clips, "clip": look["enemy"]["beforeAnimation"]}),
        ("Enemy", look["enemy"]),
        ("DamageManager", {"hp": 100, "deadbody": [f"prefabs/corpse_{look_id}.yaml"] * 3}),
    ]
    if look.get("rifle"):
        components.append(("enablingGunShotEffects",
                           {"humanGunsEffect": ["./Pelvis/Torso/GuardRifle/MuzzleFlash"]}))
    # Layer 2: the rifle's rays pass the capsule and meet the zones inside it.
    return entity(root, components, [build_tree(look, part)], layer=2)


def corpse(look_id, look):
    root = look["name"] + "Corpse"
    paths = {name: "/" + "/".join(p for p in (root, PARTS[name][0], name) if p) for name in ORDER}

    def part(name):
        parent, at, mass, limits = PARTS[name]
        kind, fields = BONES[name]
        # Each bone's weight sits in the middle of its shape, not at its joint, so gravity
        # swings the limbs about the joints as the body falls.
        components = [("Rigidbody", {"mass": mass, "drag": 0.1, "angular_drag": 0.8,
                                     "center_of_mass": fields["center"]}),
                      (kind, fields)]
        if limits:
            components.append(("CharacterJoint", {
                "connected_body": paths[parent.split("/")[-1]],
                "swing_limit": limits[0], "twist_limit": limits[1]}))
        # Layer 2: later shots fly through the fallen.
        return entity(name, components, DRESS[name](look), layer=2, position=list(at))

    # A small push away from the rooftop (the square's -z side) so the body folds away from
    # the shooter rather than straight down.
    return entity(root, [("AS_RagdollReplace", {}), ("RagdollForce", {"startingVelocity":
                                                                      [0, 0.2, 1.6]})],
                  [build_tree(look, part)])


def document(comment: str, top) -> str:
    out = ["# Generated by tools/make_people.py: change the script and run it again.",
           f"# {comment}", "entities:"]
    write_entity(top, 2, out)
    return "\n".join(out) + "\n"


# --- Clips -----------------------------------------------------------------------------------

PATHS = {
    "Pelvis": "Pelvis",
    "Torso": "Pelvis/Torso",
    "Head": "Pelvis/Torso/Head",
    "LeftArm": "Pelvis/Torso/LeftArm",
    "RightArm": "Pelvis/Torso/RightArm",
    "LeftLeg": "Pelvis/LeftLeg",
    "RightLeg": "Pelvis/RightLeg",
}


def swing(times, amplitude, phase=1):
    """A stride: +amplitude, 0, -amplitude, 0, +amplitude at the five times (x degrees)."""
    values = [amplitude, 0, -amplitude, 0, amplitude]
    return [(t, v * phase) for t, v in zip(times, values)]


def clip(name, length, tracks):
    return {"name": name, "length": length, "tracks": tracks}


def track(part, rotation=None, position=None):
    t = {"path": PATHS.get(part, part)}
    if rotation is not None:
        t["rotation"] = rotation
    if position is not None:
        t["position"] = position
    return t


def keys(pairs):
    return [[num(t), v] for t, v in pairs]


def gait(length, legs, arms, bob, lean, twist, arm_out=5, arms_fixed=None, head_pitch=0):
    """A walking or running cycle. Negative x swings a limb forward."""
    q = [0, length / 4, length / 2, 3 * length / 4, length]
    left_leg = [(t, [-v, 0, 0]) for t, v in swing(q, legs)]
    right_leg = [(t, [v, 0, 0]) for t, v in swing(q, legs)]
    if arms_fixed:
        left_arm = [(0, arms_fixed[0]), (length, arms_fixed[0])]
        right_arm = [(0, arms_fixed[1]), (length, arms_fixed[1])]
    else:
        left_arm = [(t, [v, 0, -arm_out]) for t, v in swing(q, arms)]
        right_arm = [(t, [-v, 0, arm_out]) for t, v in swing(q, arms)]
    low, high = PELVIS_AT[1], PELVIS_AT[1] + bob
    pelvis_pos = [(q[0], [0, low, 0]), (q[1], [0, high, 0]), (q[2], [0, low, 0]),
                  (q[3], [0, high, 0]), (q[4], [0, low, 0])]
    pelvis_rot = [(t, [0, v, 0]) for t, v in swing(q, twist)]
    torso_rot = [(t, [lean, -v, 0]) for t, v in swing(q, twist)]
    return [
        track("Pelvis", keys(pelvis_rot), keys(pelvis_pos)),
        track("Torso", keys(torso_rot)),
        track("Head", keys([(0, [head_pitch, 0, 0]), (length, [head_pitch, 0, 0])])),
        track("LeftArm", keys(left_arm)),
        track("RightArm", keys(right_arm)),
        track("LeftLeg", keys(left_leg)),
        track("RightLeg", keys(right_leg)),
    ]


def idle(arms=None, head_turn=12):
    """Standing: a slow breath and a look round."""
    left, right = arms or ([0, 0, -4], [0, 0, 4])
    length = 4.0
    return [
        track("Pelvis", keys([(0, [0, 0, 0]), (length, [0, 0, 0])]),
              keys([(0, list(PELVIS_AT)), (length, list(PELVIS_AT))])),
        track("Torso", keys([(0, [0, 0, 0]), (1, [1.5, 0, 0]), (2, [0, 0, 0]), (3, [1.5, 0, 0]),
                             (4, [0, 0, 0])])),
        track("Head", keys([(0, [0, 0, 0]), (1, [0, head_turn, 0]), (2, [2, 0, 0]),
                            (3, [0, -head_turn, 0]), (4, [0, 0, 0])])),
        track("LeftArm", keys([(0, left), (2, [left[0] + 3, left[1], left[2] - 1]),
                               (4, left)])),
        track("RightArm", keys([(0, right), (2, [right[0] + 3, right[1], right[2] + 1]),
                                (4, right)])),
        track("LeftLeg", keys([(0, [0, 0, -1]), (length, [0, 0, -1])])),
        track("RightLeg", keys([(0, [0, 0, 1]), (length, [0, 0, 1])])),
    ]


def rifle_track(position, rotation, length):
    return track("Pelvis/Torso/GuardRifle", keys([(0, rotation), (length, rotation)]),
                 keys([(0, position), (length, position)]))


def person_clips():
    return [
        clip("Idle", 4.0, idle()),
        clip("Walk", 1.0, gait(1.0, legs=24, arms=18, bob=0.025, lean=3, twist=4)),
        clip("Run", 0.62, gait(0.62, legs=42, arms=40, bob=0.05, lean=12, twist=7, arm_out=8,
                                head_pitch=-8)),
        # Panic: hurrying with both hands over the head.
        clip("Alert", 0.8, gait(0.8, legs=30, arms=0, bob=0.035, lean=6, twist=3,
                                 arms_fixed=([-160, 0, 18], [-160, 0, -18]))),
    ]


def guard_clips():
    low = ([-30, 10, -6], [-38, -14, 6])
    raised = ([-82, 22, 0], [-76, -12, 0])
    out = []
    out.append(clip("Idle", 4.0, idle(arms=low, head_turn=20) +
                    [rifle_track(*RIFLE_REST, 4.0)]))
    out.append(clip("Walk", 1.0, gait(1.0, legs=22, arms=0, bob=0.025, lean=2, twist=2,
                                       arms_fixed=low) + [rifle_track(*RIFLE_REST, 1.0)]))
    out.append(clip("Run", 0.66, gait(0.66, legs=38, arms=0, bob=0.045, lean=10, twist=4,
                                       arms_fixed=low, head_pitch=-6) +
                    [rifle_track(*RIFLE_REST, 0.66)]))
    # Alerted: advancing with the rifle at the shoulder.
    out.append(clip("Alert", 1.1, gait(1.1, legs=20, arms=0, bob=0.02, lean=4, twist=1,
                                        arms_fixed=raised, head_pitch=-3) +
                    [rifle_track(*RIFLE_RAISED, 1.1)]))
    return out


def clips_document(comment: str, clips) -> str:
    out = ["# Generated by tools/make_people.py: change the script and run it again.",
           f"# {comment}", "clips:"]
    for c in clips:
        out.append(f"  - name: {c['name']}")
        out.append(f"    length: {num(c['length'])}")
        out.append("    wrap: loop")
        out.append("    tracks:")
        for t in c["tracks"]:
            out.append(f"      - path: {t['path']}")
            for channel in ("rotation", "position"):
                if channel in t:
                    out.append(f"        {channel}: {flow(t[channel])}")
    return "\n".join(out) + "\n"


# --- Writing ---------------------------------------------------------------------------------


def main() -> int:
    written = []

    def save(relative: str, text: str) -> None:
        path = os.path.normpath(os.path.join(CONTENT, relative))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        written.append(relative)

    for look_id, look in LOOKS.items():
        save(f"prefabs/person_{look_id}.yaml", document(look["about"], living(look_id, look)))
        save(f"prefabs/corpse_{look_id}.yaml",
             document(f"The ragdoll left when {look['name']} is shot: the living parts, each a "
                      "rigid body joined to its parent.", corpse(look_id, look)))
    save("clips/person.yaml", clips_document(
        "How people stand, walk, run and panic. Negative x swings a limb forward.",
        person_clips()))
    save("clips/guard.yaml", clips_document(
        "The guards' clips: the person's gaits with the rifle held low, and raised when alerted.",
        guard_clips()))
    for relative in written:
        print("wrote content/" + relative)
    return 0


if __name__ == "__main__":
    sys.exit(main())
