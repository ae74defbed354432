#!/usr/bin/env python3
"""Writes the people of the levels: for the town square one living prefab and one corpse
prefab per look, for the car rides one rider and one ragdoll per look, the player seated in
the car, and the clips they all play.

    python3 tools/make_people.py          # from the repository's top folder

Every person is the same jointed body (Pelvis, Torso, Head, LeftArm, RightArm, LeftLeg,
RightLeg, each part's origin at its joint) dressed differently; the clips turn the parts by
name and the corpse takes the living pose by name, so the two trees must match part for
part. That is why they are written by this script and not by hand: change a look or a
measure here and run it again. Only the standard library is used.

Output: content/prefabs/person_<look>.yaml, content/prefabs/corpse_<look>.yaml,
content/clips/person.yaml and content/clips/guard.yaml (guards hold a rifle, which their
clips move too); content/prefabs/rider_<look>.yaml, content/prefabs/ragdoll_<look>.yaml and
content/clips/rider.yaml (the car rides' people, seen from a car 20-40 m away, so their
looks and poses are bold); content/prefabs/seated_player.yaml and content/clips/seated.yaml.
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
        "rider": True,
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
        "rider": True,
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
        "rider": True,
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
        "rider": True,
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
    # The racketeer couple of the street cafe, both dressed as their briefing portrait: dark
    # skin, sandy-blond hair, glasses and the portrait's blue; he wears its grey cap. They stand
    # at their table, and stay there stunned when the first shot is heard.
    "racketeer": {
        "name": "Racketeer",
        "about": ("The racketeer, a target: a blue shirt, dark trousers, a grey cap over sandy "
                  "hair and glasses."),
        "tag": "Target",
        "skin": [0.4, 0.27, 0.18],
        "top": [0.2, 0.3, 0.55],
        "sleeves": [0.2, 0.3, 0.55],
        "bottom": [0.14, 0.14, 0.17],
        "shoes": SHOE_DARK,
        "hair": [0.85, 0.75, 0.5],
        "hairstyle": "short",
        "hat": "cap",
        "hat_colour": [0.47, 0.49, 0.53],
        "eyewear": "glasses",
        "enemy": {"Speed": 1.3, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    "racketeer_wife": {
        "name": "RacketeerWife",
        "about": ("His wife, the other target: a blue dress, long sandy-blond hair and "
                  "glasses."),
        "tag": "Target",
        "skin": [0.4, 0.27, 0.18],
        "top": [0.2, 0.3, 0.55],
        "sleeves": [0.4, 0.27, 0.18],
        "short_sleeves": [0.2, 0.3, 0.55],
        "bottom": [0.4, 0.27, 0.18],
        "skirt": [0.2, 0.3, 0.55],
        "shoes": [0.12, 0.12, 0.14],
        "hair": [0.85, 0.75, 0.5],
        "hairstyle": "long",
        "eyewear": "glasses",
        "enemy": {"Speed": 1.3, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    # Mission 10, the smugglers at the docks: every one of them is a target. The leader as
    # his briefing portrait shows him (fair skin, a grey mohawk and beard, a charcoal shirt);
    # his men carry the crates off the ship in their own gang look, a black watch cap and an
    # olive work jacket; the guards wear navy pea coats and hold rifles. All of them keep to
    # their posts when the first shot is heard (the guards fire back from where they stand).
    "smuggler_boss": {
        "name": "SmugglerBoss",
        "about": ("The smugglers' leader, a target: a grey mohawk and beard, a charcoal shirt "
                  "and black trousers."),
        "tag": "Target",
        "skin": [0.96, 0.8, 0.69],
        "top": [0.15, 0.15, 0.18],
        "sleeves": [0.15, 0.15, 0.18],
        "bottom": [0.08, 0.08, 0.09],
        "shoes": SHOE_DARK,
        "hair": [0.55, 0.55, 0.55],
        "hairstyle": "mohawk",
        "beard": [0.55, 0.55, 0.55],
        "clips": "dockhand",
        "enemy": {"Speed": 1.3, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    "smuggler": {
        "name": "Smuggler",
        "about": ("A smuggler, a target: an olive work jacket, grey trousers and a black watch "
                  "cap, a crate of guns in his arms."),
        "tag": "Target",
        "skin": [0.8, 0.6, 0.45],
        "top": [0.36, 0.4, 0.22],
        "sleeves": [0.36, 0.4, 0.22],
        "bottom": [0.36, 0.37, 0.4],
        "shoes": [0.3, 0.2, 0.1],
        "hair": [0.25, 0.17, 0.1],
        "hairstyle": "short",
        "hat": "beanie",
        "hat_colour": [0.07, 0.07, 0.08],
        "crate": [0.62, 0.46, 0.26],
        "clips": "dockhand",
        "enemy": {"Speed": 1.3, "beforeAnimation": "Carry", "afterAnimation": "CarryAlert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    "dock_guard": {
        "name": "DockGuard",
        "about": ("A smugglers' guard, a target: a navy pea coat, a black watch cap and a rifle "
                  "whose muzzle flashes once the first shot is heard."),
        "tag": "Target",
        "skin": [0.87, 0.67, 0.52],
        "top": [0.12, 0.16, 0.3],
        "sleeves": [0.12, 0.16, 0.3],
        "bottom": [0.12, 0.12, 0.14],
        "shoes": [0.05, 0.05, 0.05],
        "hair": [0.1, 0.08, 0.07],
        "hairstyle": "short",
        "hat": "beanie",
        "hat_colour": [0.05, 0.05, 0.06],
        "belt": [0.05, 0.05, 0.05],
        "rifle": True,
        "clips": "guard_posted",
        "enemy": {"Speed": 2.2, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    # Mission 12, the land owner's grounds. The owner as his portrait: a green shirt, black
    # hair under a tan brimmed hat. His hired guns are targets too: a brown jacket, a black
    # brimmed hat and a rifle they raise to the shoulder at the first shot; they hold their
    # ground (the grounds are wide open, there is nowhere to run). The farmers, innocents,
    # hoe a field in blue overalls and straw hats, and cower where they stand at the shot.
    "landowner": {
        "name": "LandOwner",
        "about": ("The land owner, a target: a green shirt, brown trousers, a belt, black hair "
                  "under a tan brimmed hat."),
        "tag": "Target",
        "skin": [0.72, 0.51, 0.37],
        "top": [0.25, 0.4, 0.25],
        "sleeves": [0.25, 0.4, 0.25],
        "bottom": [0.33, 0.22, 0.13],
        "shoes": [0.22, 0.13, 0.07],
        "hair": [0.1, 0.08, 0.06],
        "hairstyle": "short",
        "hat": "fedora",
        "hat_colour": [0.66, 0.5, 0.3],
        "band": [0.24, 0.15, 0.08],
        "belt": [0.2, 0.12, 0.06],
        "enemy": {"Speed": 1.3, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    "hired_gun": {
        "name": "HiredGun",
        "about": ("One of the land owner's hired guns, a target: a brown jacket, black jeans, "
                  "a black brimmed hat and a rifle, raised at the first shot."),
        "tag": "Target",
        "skin": [0.84, 0.63, 0.48],
        "top": [0.4, 0.26, 0.15],
        "sleeves": [0.4, 0.26, 0.15],
        "bottom": [0.1, 0.1, 0.12],
        "shoes": [0.06, 0.05, 0.05],
        "hair": [0.3, 0.2, 0.12],
        "hairstyle": "short",
        "hat": "fedora",
        "hat_colour": [0.08, 0.08, 0.09],
        "band": [0.4, 0.26, 0.15],
        "belt": [0.06, 0.05, 0.05],
        "rifle": True,
        "enemy": {"Speed": 2.2, "beforeAnimation": "Idle", "afterAnimation": "Aim",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    "farmer": {
        "name": "Farmer",
        "about": ("A farmer hoeing the field: blue overalls over a white shirt, a straw hat, "
                  "a hoe in the hands."),
        "tag": "Innocent",
        "skin": [0.62, 0.44, 0.3],
        "top": [0.22, 0.36, 0.62],
        "sleeves": [0.92, 0.9, 0.84],
        "bottom": [0.22, 0.36, 0.62],
        "shoes": [0.3, 0.2, 0.1],
        "hair": [0.2, 0.14, 0.1],
        "hairstyle": "short",
        "hat": "fedora",
        "hat_colour": [0.9, 0.8, 0.5],
        "band": [0.6, 0.25, 0.15],
        "shirt": [0.92, 0.9, 0.84],
        "tool": "hoe",
        "enemy": {"Speed": 1.4, "beforeAnimation": "Hoe", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    # Mission 13: the loan shark's two mobsters in a backyard, both dressed as their briefing
    # portrait (brown curls, black sunglasses, a white shirt), and the client they stand over,
    # seated at the yard table. Everyone stays where they are at the first shot: the mobsters
    # stunned, the client cowering in his chair.
    "mobster": {
        "name": "Mobster",
        "about": ("A mobster, a target: a white shirt, black trousers, brown curly hair and "
                  "black sunglasses."),
        "tag": "Target",
        "skin": [0.55, 0.38, 0.26],
        "top": [0.93, 0.93, 0.91],
        "sleeves": [0.93, 0.93, 0.91],
        "bottom": [0.1, 0.1, 0.12],
        "shoes": [0.05, 0.05, 0.05],
        "hair": [0.35, 0.22, 0.12],
        "hairstyle": "curly",
        "eyewear": "sunglasses",
        "enemy": {"Speed": 1.3, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    "mobster2": {
        "name": "Mobster2",
        "about": ("The other mobster, a target in the matching look: a white shirt, grey "
                  "trousers, dark curly hair and black sunglasses."),
        "tag": "Target",
        "skin": [0.5, 0.34, 0.23],
        "top": [0.93, 0.93, 0.91],
        "sleeves": [0.93, 0.93, 0.91],
        "bottom": [0.3, 0.3, 0.33],
        "shoes": [0.05, 0.05, 0.05],
        "hair": [0.2, 0.13, 0.08],
        "hairstyle": "curly",
        "eyewear": "sunglasses",
        "enemy": {"Speed": 1.3, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    "client": {
        "name": "Client",
        "about": ("The loan shark's client, seated: a mustard cardigan, brown trousers, grey "
                  "hair round a bald crown."),
        "tag": "Innocent",
        "skin": [0.9, 0.74, 0.62],
        "top": [0.78, 0.6, 0.18],
        "sleeves": [0.78, 0.6, 0.18],
        "bottom": [0.36, 0.26, 0.18],
        "shoes": SHOE_DARK,
        "hair": [0.62, 0.62, 0.64],
        "hairstyle": "bald",
        "enemy": {"Speed": 0, "beforeAnimation": "Sit", "afterAnimation": "SitAlert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    # Mission 16, the meeting in the city park. Joe Tucker and the rival walk in from the
    # park's west and east gates on fixed paths ("walker", a WaypointWalker that keeps his
    # pace in game time) and stay at the bench where they meet, talking with their hands, and
    # cower there once the first shot is heard; the park's visitors jog the paths or stay put
    # ("still") on the benches, so nobody's place hangs on the seed or the frame rate.
    "tucker": {
        "name": "JoeTucker",
        "about": ("Joe Tucker, a target: short grey hair and a grey beard, a charcoal shirt, "
                  "dark grey trousers."),
        "tag": "Target",
        "skin": [0.87, 0.67, 0.52],
        "top": [0.15, 0.15, 0.18],
        "sleeves": [0.15, 0.15, 0.18],
        "bottom": [0.3, 0.3, 0.32],
        "shoes": SHOE_DARK,
        "hair": [0.55, 0.55, 0.55],
        "hairstyle": "short",
        "beard": [0.55, 0.55, 0.55],
        "clips": "walker",
        "walker": {"standAnimation": "Talk", "walkAnimation": "Walk", "alertAnimation": "Alert",
                   "Speed": 1.5, "VanishAtEnd": False},
    },
    "rival": {
        "name": "Rival",
        "about": ("The rival who buys the routes, the other target: a cream suit, black shirt, "
                  "slick black hair, sunglasses and a black briefcase."),
        "tag": "Target",
        "skin": [0.72, 0.51, 0.37],
        "top": [0.9, 0.86, 0.74],
        "sleeves": [0.9, 0.86, 0.74],
        "bottom": [0.86, 0.82, 0.7],
        "shoes": [0.05, 0.05, 0.05],
        "hair": [0.06, 0.05, 0.05],
        "hairstyle": "short",
        "eyewear": "sunglasses",
        "shirt": [0.06, 0.06, 0.07],
        "carry": {"RightArm": [0.05, 0.05, 0.06]},
        "clips": "walker",
        "walker": {"standAnimation": "Talk", "walkAnimation": "Walk", "alertAnimation": "Alert",
                   "Speed": 1.5, "VanishAtEnd": False},
    },
    "park_jogger": {
        "name": "ParkJogger",
        "about": "A jogger in the park: an orange running top, black shorts, a white cap.",
        "tag": "Innocent",
        "skin": [0.93, 0.76, 0.64],
        "top": [0.95, 0.5, 0.12],
        "sleeves": [0.93, 0.76, 0.64],
        "short_sleeves": [0.95, 0.5, 0.12],
        "bottom": [0.93, 0.76, 0.64],
        "shorts": [0.08, 0.08, 0.09],
        "shoes": SHOE_WHITE,
        "hair": [0.42, 0.27, 0.14],
        "hairstyle": "short",
        "hat": "cap",
        "hat_colour": [0.95, 0.95, 0.93],
        "clips": "walker",
        "walker": {"standAnimation": "Jog", "walkAnimation": "Jog", "Speed": 2.7,
                   "VanishAtEnd": False},
    },
    "park_runner": {
        "name": "ParkRunner",
        "about": "A runner in the park: a purple running top, black shorts, a white headband.",
        "tag": "Innocent",
        "skin": [0.45, 0.31, 0.21],
        "top": [0.55, 0.28, 0.75],
        "sleeves": [0.45, 0.31, 0.21],
        "short_sleeves": [0.55, 0.28, 0.75],
        "bottom": [0.45, 0.31, 0.21],
        "shorts": [0.08, 0.08, 0.09],
        "shoes": SHOE_WHITE,
        "hair": [0.06, 0.05, 0.05],
        "hairstyle": "long",
        "headband": [0.95, 0.95, 0.95],
        "clips": "walker",
        "walker": {"standAnimation": "Jog", "walkAnimation": "Jog", "Speed": 3,
                   "VanishAtEnd": False},
    },
    "park_mother": {
        "name": "ParkMother",
        "about": "A mother at her pram: a pink blouse, blue jeans, long auburn hair.",
        "tag": "Innocent",
        "skin": [0.93, 0.76, 0.64],
        "top": [0.92, 0.5, 0.62],
        "sleeves": [0.92, 0.5, 0.62],
        "bottom": [0.3, 0.4, 0.62],
        "shoes": [0.85, 0.85, 0.82],
        "hair": [0.55, 0.25, 0.12],
        "hairstyle": "long",
        "clips": "walker",
        "still": {"clip": "Pram"},
    },
    "park_pensioner": {
        "name": "ParkPensioner",
        "about": "A man on a bench: a mustard cardigan, brown trousers, white hair, glasses.",
        "tag": "Innocent",
        "skin": [0.9, 0.74, 0.62],
        "top": [0.8, 0.62, 0.2],
        "sleeves": [0.8, 0.62, 0.2],
        "bottom": [0.38, 0.27, 0.18],
        "shoes": SHOE_DARK,
        "hair": [0.9, 0.9, 0.9],
        "hairstyle": "bald",
        "eyewear": "glasses",
        "clips": "walker",
        "still": {"clip": "Sit"},
    },
    "park_sitter": {
        "name": "ParkSitter",
        "about": "A woman on a bench: a sky-blue coat, white trousers, a dark bun.",
        "tag": "Innocent",
        "skin": [0.55, 0.38, 0.26],
        "top": [0.45, 0.68, 0.88],
        "sleeves": [0.45, 0.68, 0.88],
        "bottom": [0.92, 0.92, 0.9],
        "shoes": [0.55, 0.12, 0.12],
        "hair": [0.1, 0.07, 0.06],
        "hairstyle": "bun",
        "clips": "walker",
        "still": {"clip": "Sit"},
    },
    "park_vendor": {
        "name": "ParkVendor",
        "about": "The kiosk's vendor: a white apron over a red shirt, a white paper hat.",
        "tag": "Innocent",
        "skin": [0.8, 0.6, 0.45],
        "top": [0.96, 0.96, 0.94],
        "sleeves": [0.75, 0.15, 0.14],
        "bottom": [0.2, 0.2, 0.24],
        "shoes": SHOE_DARK,
        "hair": [0.2, 0.14, 0.1],
        "hairstyle": "short",
        "hat": "cap",
        "hat_colour": [0.97, 0.97, 0.96],
        "clips": "walker",
        "still": {"clip": "Idle"},
    },
    # Mission 17, the court house: Greg Butler as his portrait shows him (the brown cap over
    # dark hair, a moustache, the green shirt). He waits inside until the final hearing ends,
    # then walks his fixed path down the steps to his car (a WaypointWalker, not a guard's
    # wander). The press and the lawyers at the foot of the steps, and the police, are
    # innocents who stand where they are, stunned, once the shot is heard.
    "butler": {
        "name": "GregButler",
        "about": ("Greg Butler, the target: a green shirt, dark trousers, a brown cap over dark "
                  "hair and a moustache."),
        "tag": "Target",
        "skin": [0.72, 0.51, 0.37],
        "top": [0.25, 0.4, 0.25],
        "sleeves": [0.25, 0.4, 0.25],
        "bottom": [0.18, 0.17, 0.17],
        "shoes": SHOE_DARK,
        "hair": [0.2, 0.2, 0.22],
        "hairstyle": "short",
        "hat": "cap",
        "hat_colour": [0.38, 0.27, 0.17],
        "moustache": [0.17, 0.17, 0.19],
        "walker": {"standAnimation": "Idle", "walkAnimation": "Walk",
                   "alertAnimation": "Alert", "Speed": 1.4},
    },
    "reporter": {
        "name": "Reporter",
        "about": "A reporter: a tan jacket, a white shirt, dark trousers and a black camera.",
        "tag": "Innocent",
        "skin": [0.93, 0.76, 0.64],
        "top": [0.7, 0.56, 0.36],
        "sleeves": [0.7, 0.56, 0.36],
        "bottom": [0.2, 0.2, 0.22],
        "shoes": SHOE_DARK,
        "hair": [0.42, 0.27, 0.14],
        "hairstyle": "short",
        "shirt": [0.95, 0.95, 0.93],
        "carry": {"RightArm": [0.06, 0.06, 0.07]},
        "enemy": {"Speed": 1.4, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    "lawyer": {
        "name": "Lawyer",
        "about": ("A lawyer: a charcoal suit, a white shirt and a blue tie, grey hair, glasses "
                  "and a briefcase."),
        "tag": "Innocent",
        "skin": [0.96, 0.8, 0.69],
        "top": [0.22, 0.22, 0.25],
        "sleeves": [0.22, 0.22, 0.25],
        "bottom": [0.2, 0.2, 0.23],
        "shoes": [0.05, 0.05, 0.05],
        "hair": [0.62, 0.62, 0.64],
        "hairstyle": "short",
        "eyewear": "glasses",
        "shirt": [0.95, 0.95, 0.93],
        "tie": [0.2, 0.3, 0.62],
        "carry": {"LeftArm": [0.3, 0.18, 0.1]},
        "enemy": {"Speed": 1.4, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    "police": {
        "name": "PoliceOfficer",
        "about": "A police officer: a navy uniform and cap, a white shirt collar, a black belt.",
        "tag": "Innocent",
        "skin": [0.55, 0.38, 0.26],
        "top": [0.1, 0.14, 0.3],
        "sleeves": [0.1, 0.14, 0.3],
        "bottom": [0.08, 0.1, 0.2],
        "shoes": [0.05, 0.05, 0.05],
        "hair": [0.08, 0.07, 0.07],
        "hairstyle": "short",
        "hat": "cap",
        "hat_colour": [0.08, 0.1, 0.22],
        "belt": [0.04, 0.04, 0.04],
        "enemy": {"Speed": 1.4, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    # Mission 18, the long shot: the rival spy on a far rooftop as his portrait shows him (the
    # dark mohawk, the brown shirt), a camera in his hand; he stands at the roof's edge
    # photographing the safe house, and stays there, stunned, once the shot is heard.
    "spy": {
        "name": "RivalSpy",
        "about": ("The rival spy, the target: a brown shirt, dark trousers, a dark mohawk and a "
                  "camera."),
        "tag": "Target",
        "skin": [0.55, 0.38, 0.26],
        "top": [0.36, 0.22, 0.1],
        "sleeves": [0.36, 0.22, 0.1],
        "bottom": [0.16, 0.16, 0.18],
        "shoes": SHOE_DARK,
        "hair": [0.1, 0.08, 0.06],
        "hairstyle": "mohawk",
        "camera": True,
        "strap": [0.05, 0.05, 0.05],
        "enemy": {"Speed": 1.3, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    # Mission 21: the corrupt leader at the podium before his house, dressed as his portrait
    # (curly fair hair, glasses, the green shirt under a navy suit and a gold tie), and his
    # bodyguards beside him in black suits and sunglasses, rifles low until the first shot;
    # they are innocents, so shooting one fails rather than counting as the kill.
    "politician": {
        "name": "Politician",
        "about": ("The corrupt leader, the target: a navy suit over a green shirt, a gold tie, "
                  "curly fair hair and glasses."),
        "tag": "Target",
        "skin": [0.87, 0.67, 0.52],
        "top": [0.16, 0.18, 0.26],
        "sleeves": [0.16, 0.18, 0.26],
        "bottom": [0.14, 0.16, 0.23],
        "shoes": SHOE_DARK,
        "hair": [0.85, 0.75, 0.5],
        "hairstyle": "curly",
        "eyewear": "glasses",
        "shirt": [0.25, 0.4, 0.25],
        "tie": [0.72, 0.56, 0.16],
        "enemy": {"Speed": 1.3, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    "bodyguard": {
        "name": "Bodyguard",
        "about": ("A bodyguard, an innocent (his death would count towards the one kill the "
                  "mission wants): a black suit, white shirt, black tie and sunglasses, a rifle "
                  "whose muzzle flashes once the first shot is heard."),
        "tag": "Innocent",
        "skin": [0.62, 0.44, 0.32],
        "top": [0.07, 0.07, 0.08],
        "sleeves": [0.07, 0.07, 0.08],
        "bottom": [0.06, 0.06, 0.07],
        "shoes": [0.03, 0.03, 0.03],
        "hair": [0.06, 0.05, 0.05],
        "hairstyle": "short",
        "eyewear": "sunglasses",
        "shirt": [0.95, 0.95, 0.93],
        "tie": [0.04, 0.04, 0.05],
        "rifle": True,
        "enemy": {"Speed": 2.2, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    # Mission 24: the Robert brothers outside their gambling den at night, both dressed as
    # the briefing portrait (short black hair, the red shirt); the younger is told apart by
    # his black tie. Their bodyguards (rifles raised and held at the first shot) and the
    # doorman are not the mark: a hit on any of them fails the mission as an innocent's
    # would (a bodyguard's death would otherwise count as one of the two kills).
    "robert": {
        "name": "RobertBrother",
        "about": ("The elder Robert brother, a target: a red shirt, black trousers, short "
                  "black hair."),
        "tag": "Target",
        "skin": [0.4, 0.27, 0.18],
        "top": [0.6, 0.1, 0.1],
        "sleeves": [0.6, 0.1, 0.1],
        "bottom": [0.08, 0.08, 0.09],
        "shoes": [0.05, 0.05, 0.05],
        "hair": [0.1, 0.08, 0.06],
        "hairstyle": "short",
        "enemy": {"Speed": 1.3, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    "robert2": {
        "name": "RobertBrother2",
        "about": ("The younger Robert brother, the other target: the same red shirt and short "
                  "black hair, with a black tie."),
        "tag": "Target",
        "skin": [0.4, 0.27, 0.18],
        "top": [0.6, 0.1, 0.1],
        "sleeves": [0.6, 0.1, 0.1],
        "bottom": [0.08, 0.08, 0.09],
        "shoes": [0.05, 0.05, 0.05],
        "hair": [0.1, 0.08, 0.06],
        "hairstyle": "short",
        "tie": [0.03, 0.03, 0.03],
        "tie_size": [0.07, 0.3],
        "enemy": {"Speed": 1.3, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    "den_guard": {
        "name": "DenGuard",
        "about": ("A bodyguard of the brothers: a charcoal suit over a black shirt, a shaved "
                  "head, a rifle he raises and holds at the first shot."),
        "tag": "Innocent",
        "skin": [0.78, 0.58, 0.44],
        "top": [0.2, 0.2, 0.22],
        "sleeves": [0.2, 0.2, 0.22],
        "bottom": [0.17, 0.17, 0.19],
        "shoes": [0.03, 0.03, 0.03],
        "hair": [0.12, 0.1, 0.09],
        "hairstyle": "bald",
        "shirt": [0.05, 0.05, 0.06],
        "rifle": True,
        "enemy": {"Speed": 2.2, "beforeAnimation": "Idle", "afterAnimation": "Aim",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    "doorman": {
        "name": "Doorman",
        "about": "The den's doorman: a maroon greatcoat and cap with gold braid, grey trousers.",
        "tag": "Innocent",
        "skin": [0.6, 0.42, 0.3],
        "top": [0.45, 0.08, 0.14],
        "sleeves": [0.45, 0.08, 0.14],
        "bottom": [0.3, 0.3, 0.32],
        "shoes": [0.05, 0.05, 0.05],
        "hair": [0.12, 0.1, 0.09],
        "hairstyle": "short",
        "hat": "cap",
        "hat_colour": [0.45, 0.08, 0.14],
        "belt": [0.85, 0.68, 0.25],
        "enemy": {"Speed": 1.3, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    # Mission 25: the three security men at the bank's entrance, the targets, in the green
    # uniform and cap of the lead man's portrait (he wears its sunglasses too), rifles low
    # until the first shot; and a night cleaner in an orange tabard, an innocent to miss.
    "security_lead": {
        "name": "SecurityLead",
        "about": ("The lead security man, a target: a green uniform and cap, brown hair, "
                  "sunglasses and a rifle."),
        "tag": "Target",
        "skin": [0.96, 0.8, 0.69],
        "top": [0.25, 0.4, 0.25],
        "sleeves": [0.25, 0.4, 0.25],
        "bottom": [0.13, 0.16, 0.13],
        "shoes": [0.05, 0.05, 0.05],
        "hair": [0.35, 0.22, 0.12],
        "hairstyle": "short",
        "hat": "cap",
        "hat_colour": [0.27, 0.38, 0.22],
        "eyewear": "sunglasses",
        "belt": [0.06, 0.06, 0.06],
        "rifle": True,
        "enemy": {"Speed": 2.2, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    "security": {
        "name": "SecurityMan",
        "about": ("A security man, a target: the green uniform and cap, black hair and a "
                  "rifle."),
        "tag": "Target",
        "skin": [0.55, 0.38, 0.26],
        "top": [0.25, 0.4, 0.25],
        "sleeves": [0.25, 0.4, 0.25],
        "bottom": [0.13, 0.16, 0.13],
        "shoes": [0.05, 0.05, 0.05],
        "hair": [0.06, 0.05, 0.05],
        "hairstyle": "short",
        "hat": "cap",
        "hat_colour": [0.27, 0.38, 0.22],
        "belt": [0.06, 0.06, 0.06],
        "rifle": True,
        "enemy": {"Speed": 2.2, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    "cleaner": {
        "name": "Cleaner",
        "about": "A night cleaner: an orange tabard over grey, grey trousers, a dark bun.",
        "tag": "Innocent",
        "skin": [0.72, 0.52, 0.38],
        "top": [0.5, 0.5, 0.52],
        "sleeves": [0.5, 0.5, 0.52],
        "bottom": [0.4, 0.4, 0.42],
        "shoes": [0.12, 0.12, 0.14],
        "hair": [0.12, 0.08, 0.06],
        "hairstyle": "bun",
        "vest": [0.98, 0.5, 0.12],
        "enemy": {"Speed": 1.4, "beforeAnimation": "Idle", "afterAnimation": "Alert",
                  "beforeAlert": 0, "afterAlert": 0},
    },
    # The car rides' people. Each target wears what his briefing portrait shows, made big
    # enough to tell at 30 m: the shirt's colour, the hat or cap, the hair.
    "parker": {
        "name": "ParkerJunior",
        "about": ("Parker Junior: a white shirt, jeans, a navy cap over brown hair and black "
                  "sunglasses."),
        "rider": True,
        "skin": [0.87, 0.67, 0.52],
        "top": [0.92, 0.92, 0.9],
        "sleeves": [0.92, 0.92, 0.9],
        "bottom": [0.22, 0.3, 0.5],
        "shoes": SHOE_DARK,
        "hair": [0.35, 0.22, 0.12],
        "hairstyle": "short",
        "hat": "cap",
        "hat_colour": [0.12, 0.2, 0.42],
        "eyewear": "sunglasses",
    },
    "aaron": {
        "name": "AaronJoe",
        "about": ("Aaron Joe, who wears red: a red shirt, black jeans, a tall sandy mohawk and a "
                  "scar on the right cheek."),
        "rider": True,
        "skin": [0.72, 0.51, 0.37],
        "top": [0.84, 0.08, 0.08],
        "sleeves": [0.84, 0.08, 0.08],
        "bottom": [0.12, 0.12, 0.14],
        "shoes": SHOE_DARK,
        "hair": [0.62, 0.45, 0.25],
        "hairstyle": "mohawk",
        "scar": [0.42, 0.12, 0.1],
    },
    "board": {
        "name": "BoardMember",
        "about": ("A board member: bald with a sandy fringe, glasses, a charcoal suit, white "
                  "shirt and a broad red tie."),
        "rider": True,
        "skin": [0.55, 0.38, 0.26],
        "top": [0.15, 0.15, 0.18],
        "sleeves": [0.15, 0.15, 0.18],
        "bottom": [0.13, 0.13, 0.16],
        "shoes": [0.05, 0.05, 0.05],
        "hair": [0.85, 0.75, 0.5],
        "hairstyle": "bald",
        "eyewear": "glasses",
        "shirt": [0.95, 0.95, 0.93],
        "tie": [0.85, 0.1, 0.1],
        "tie_size": [0.08, 0.3],
    },
    "board2": {
        "name": "BoardMember2",
        "about": ("The other board member: bald with a sandy fringe, glasses, a navy suit, white "
                  "shirt and a broad yellow tie."),
        "rider": True,
        "skin": [0.55, 0.38, 0.26],
        "top": [0.1, 0.12, 0.22],
        "sleeves": [0.1, 0.12, 0.22],
        "bottom": [0.09, 0.1, 0.18],
        "shoes": [0.05, 0.05, 0.05],
        "hair": [0.85, 0.75, 0.5],
        "hairstyle": "bald",
        "eyewear": "glasses",
        "shirt": [0.95, 0.95, 0.93],
        "tie": [0.98, 0.82, 0.12],
        "tie_size": [0.08, 0.3],
    },
    "gang_a": {
        "name": "RedGangster",
        "about": ("A gangster of the red gang: a red shirt, dark trousers, a brown brimmed hat, "
                  "grey hair and a grey beard."),
        "rider": True,
        "skin": [0.4, 0.27, 0.18],
        "top": [0.7, 0.1, 0.1],
        "sleeves": [0.7, 0.1, 0.1],
        "bottom": [0.16, 0.14, 0.13],
        "shoes": SHOE_DARK,
        "hair": [0.55, 0.55, 0.55],
        "hairstyle": "short",
        "hat": "fedora",
        "hat_colour": [0.38, 0.27, 0.17],
        "band": [0.14, 0.1, 0.08],
        "beard": [0.5, 0.5, 0.5],
    },
    "gang_b": {
        "name": "BlueGangster",
        "about": ("A gangster of the rival gang: a royal-blue shirt, black trousers and a cream "
                  "brimmed hat with a black band."),
        "rider": True,
        "skin": [0.86, 0.66, 0.5],
        "top": [0.14, 0.3, 0.72],
        "sleeves": [0.14, 0.3, 0.72],
        "bottom": [0.08, 0.08, 0.1],
        "shoes": [0.05, 0.05, 0.05],
        "hair": [0.12, 0.09, 0.07],
        "hairstyle": "short",
        "hat": "fedora",
        "hat_colour": [0.86, 0.82, 0.7],
        "band": [0.06, 0.06, 0.06],
    },
    # Passers-by of the streets, in colours that no target wears.
    "shopper": {
        "name": "Shopper",
        "about": "A shopper: a teal jumper, beige trousers, long brown hair and two shopping bags.",
        "rider": True,
        "skin": [0.93, 0.76, 0.64],
        "top": [0.16, 0.58, 0.62],
        "sleeves": [0.16, 0.58, 0.62],
        "bottom": [0.78, 0.7, 0.55],
        "shoes": [0.4, 0.26, 0.16],
        "hair": [0.45, 0.28, 0.14],
        "hairstyle": "long",
        "carry": {"LeftArm": [0.96, 0.9, 0.72], "RightArm": [0.95, 0.75, 0.2]},
    },
    "jogger": {
        "name": "Jogger",
        "about": "A jogger: a purple running top, black shorts, a white headband and trainers.",
        "rider": True,
        "skin": [0.45, 0.31, 0.21],
        "top": [0.55, 0.28, 0.75],
        "sleeves": [0.45, 0.31, 0.21],
        "short_sleeves": [0.55, 0.28, 0.75],
        "bottom": [0.45, 0.31, 0.21],
        "shorts": [0.08, 0.08, 0.09],
        "shoes": SHOE_WHITE,
        "hair": [0.06, 0.05, 0.05],
        "hairstyle": "short",
        "headband": [0.95, 0.95, 0.95],
    },
    "worker": {
        "name": "Worker",
        "about": ("A road worker: a yellow hard hat, a lime safety vest over grey, blue work "
                  "trousers."),
        "rider": True,
        "skin": [0.8, 0.6, 0.45],
        "top": [0.45, 0.46, 0.48],
        "sleeves": [0.45, 0.46, 0.48],
        "bottom": [0.2, 0.28, 0.45],
        "shoes": [0.3, 0.2, 0.1],
        "hair": [0.3, 0.22, 0.15],
        "hairstyle": "short",
        "hat": "hardhat",
        "hat_colour": [0.98, 0.8, 0.1],
        "vest": [0.78, 0.95, 0.18],
    },
    "granny": {
        "name": "Granny",
        "about": ("An old lady: a lilac cardigan, a long grey skirt, white hair in a bun and a "
                  "brown handbag."),
        "rider": True,
        "skin": [0.92, 0.78, 0.68],
        "top": [0.7, 0.6, 0.8],
        "sleeves": [0.7, 0.6, 0.8],
        "bottom": [0.42, 0.38, 0.4],
        "skirt": [0.5, 0.48, 0.5],
        "skirt_length": 0.3,
        "shoes": [0.2, 0.14, 0.1],
        "hair": [0.88, 0.88, 0.9],
        "hairstyle": "bun",
        "carry": {"LeftArm": [0.4, 0.24, 0.14]},
    },
}

# The player, seated in the car with a rifle across the lap.
PLAYER = {
    "name": "SeatedPlayer",
    "about": "The player on the car's passenger seat: a black jacket, dark trousers, a rifle.",
    "skin": [0.84, 0.64, 0.5],
    "top": [0.1, 0.1, 0.12],
    "sleeves": [0.1, 0.1, 0.12],
    "bottom": [0.18, 0.19, 0.22],
    "shoes": [0.05, 0.05, 0.05],
    "hair": [0.16, 0.12, 0.1],
    "hairstyle": "short",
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
    """An entity entry, or a prefab instance when `e` names a "prefab" (with its "name" and
    "overrides" when given)."""
    pad = " " * indent
    if "prefab" in e:
        out.append(f"{pad}- prefab: {e['prefab']}")
        if "name" in e:
            out.append(f"{pad}  name: {e['name']}")
    else:
        out.append(f"{pad}- name: {e['name']}")
    for key in ("tag", "layer", "active", "position", "rotation", "scale", "repeat",
                "overrides"):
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
    elif look["hairstyle"] == "bald":
        # A fringe round the back and over the ears; the scalp shows.
        for side, x in (("Left", -0.1), ("Right", 0.1)):
            out.append(mesh(f"Fringe{side}", "sphere", hair, [x, 0.19, -0.03],
                            [0.05, 0.09, 0.16]))
        out.append(mesh("FringeBack", "sphere", hair, [0, 0.17, -0.09], [0.18, 0.09, 0.07]))
    elif look["hairstyle"] == "mohawk":
        # Shaved sides and a crest, tall enough to stand out against the sky.
        out.append(mesh("Hair", "sphere", [(h + s) / 2 for h, s in zip(hair, skin)],
                        [0, 0.23, -0.02], [0.228, 0.2, 0.248]))
        out.append(mesh("Crest", "box", hair, [0, 0.34, -0.02], [0.06, 0.1, 0.26]))
        out.append(mesh("CrestTop", "box", hair, [0, 0.41, -0.01], [0.045, 0.08, 0.16],
                        rotation=[-10, 0, 0]))
    elif look["hairstyle"] == "curly":
        # A mop of curls: a full crown with curls round its rim, bold enough to tell at 40 m.
        out.append(mesh("Hair", "sphere", hair, [0, 0.26, -0.02], [0.26, 0.22, 0.27]))
        for i, (x, y, z) in enumerate(((-0.12, 0.27, 0.06), (0.12, 0.27, 0.06),
                                       (-0.13, 0.22, -0.04), (0.13, 0.22, -0.04),
                                       (0, 0.35, 0.04), (0, 0.25, -0.13))):
            out.append(mesh(f"Curl{i}", "sphere", hair, [x, y, z], [0.11, 0.11, 0.11]))
    elif look["hairstyle"] == "bun":
        out.append(mesh("Hair", "sphere", hair, [0, 0.245, -0.025], [0.235, 0.2, 0.25]))
        out.append(mesh("Bun", "sphere", hair, [0, 0.3, -0.11], [0.13, 0.12, 0.12]))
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
    elif hat == "beanie":
        # A watch cap pulled down to the brows, its turned-up cuff a little wider.
        out.append(mesh("Beanie", "sphere", look["hat_colour"], [0, 0.28, -0.01],
                        [0.25, 0.18, 0.265]))
        out.append(mesh("BeanieCuff", "cylinder", look["hat_colour"], [0, 0.25, -0.01],
                        [0.255, 0.035, 0.27]))
    elif hat == "hardhat":
        out.append(mesh("HardHat", "sphere", look["hat_colour"], [0, 0.28, 0],
                        [0.26, 0.19, 0.28]))
        out.append(mesh("HatBrim", "cylinder", look["hat_colour"], [0, 0.255, 0.02],
                        [0.3, 0.012, 0.34]))
    if look.get("hood"):
        out.append(mesh("Hood", "sphere", look["hood"], [0, 0.07, -0.1], [0.26, 0.16, 0.14]))
    out += face_extras(look)
    return out


def face_extras(look):
    """Glasses, a scar, a beard, a headband: what the new looks add to the face."""
    out = []
    eyewear = look.get("eyewear")
    if eyewear == "sunglasses":
        out.append(mesh("Sunglasses", "box", [0.03, 0.03, 0.03], [0, 0.22, 0.114],
                        [0.21, 0.055, 0.025]))
    elif eyewear == "glasses":
        out.append(mesh("GlassesFrame", "box", [0.06, 0.05, 0.04], [0, 0.22, 0.114],
                        [0.2, 0.05, 0.015]))
        for side, x in (("Left", -0.05), ("Right", 0.05)):
            out.append(mesh(f"Lens{side}", "box", [0.78, 0.86, 0.9], [x, 0.22, 0.121],
                            [0.065, 0.034, 0.006]))
    if look.get("scar"):
        out.append(mesh("Scar", "box", look["scar"], [0.06, 0.15, 0.1], [0.014, 0.075, 0.012],
                        rotation=[0, 0, 25]))
    if look.get("beard"):
        out.append(mesh("Beard", "sphere", look["beard"], [0, 0.1, 0.06], [0.2, 0.16, 0.15]))
        out.append(mesh("Moustache", "box", look["beard"], [0, 0.135, 0.112],
                        [0.1, 0.025, 0.025]))
    if look.get("moustache"):
        out.append(mesh("Moustache", "box", look["moustache"], [0, 0.135, 0.112],
                        [0.1, 0.025, 0.025]))
    if look.get("headband"):
        out.append(mesh("Headband", "cylinder", look["headband"], [0, 0.26, -0.01],
                        [0.245, 0.03, 0.26]))
    return out


def torso_meshes(look):
    out = [mesh("Mesh", "box", look["top"], [0, 0.25, 0], [0.4, 0.5, 0.23])]
    if look.get("shirt"):
        out.append(mesh("Shirt", "box", look["shirt"], [0, 0.38, 0.112], [0.14, 0.22, 0.01]))
    if look.get("tie"):
        width, length = look.get("tie_size", (0.05, 0.28))
        out.append(mesh("Tie", "box", look["tie"], [0, 0.47 - length / 2, 0.12],
                        [width, length, 0.01]))
    if look.get("strap"):
        # The camera's strap from the left shoulder across the chest to the right hip (the
        # camera is in the right hand), as the portrait shows it.
        out.append(mesh("Strap", "box", look["strap"], [0, 0.3, 0.118], [0.035, 0.52, 0.01],
                        rotation=[0, 0, 38]))
    if look.get("vest"):
        out.append(mesh("Vest", "box", look["vest"], [0, 0.27, 0], [0.42, 0.44, 0.25]))
        out.append(mesh("VestStripe", "box", [0.85, 0.85, 0.82], [0, 0.2, 0],
                        [0.43, 0.04, 0.26]))
    if look.get("skirt"):
        out.append(mesh("Waist", "box", look["skirt"], [0, 0.02, 0], [0.36, 0.06, 0.24]))
    if look.get("belt"):
        out.append(mesh("Belt", "box", look["belt"], [0, 0.03, 0], [0.41, 0.06, 0.24]))
    if look.get("rifle"):
        out.append(guard_rifle())
    if look.get("crate"):
        out.append(carried_crate(look["crate"]))
    return out


def carried_crate(colour):
    """A crate of guns held in both arms before the chest, between the hands of the
    "Carry" pose (arms forward and down, the hands at its sides)."""
    dark = [c * 0.7 for c in colour]
    return entity("Crate", children=[
        mesh("Box", "box", colour, [0, 0, 0], [0.46, 0.32, 0.36]),
        mesh("Slat", "box", dark, [0, 0.08, 0], [0.47, 0.04, 0.37]),
        mesh("SlatLow", "box", dark, [0, -0.08, 0], [0.47, 0.04, 0.37]),
    ], position=list(CRATE_AT))



def arm_meshes(look, side):
    out = [mesh("Mesh", "capsule", look["sleeves"], [0, -0.28, 0], [0.12, 0.3, 0.12]),
           mesh("Hand", "sphere", look["skin"], [0, -0.62, 0], [0.09, 0.11, 0.09])]
    if look.get("short_sleeves"):
        out.append(mesh("Sleeve", "capsule", look["short_sleeves"], [0, -0.08, 0],
                        [0.14, 0.12, 0.14]))
    part = "LeftArm" if side < 0 else "RightArm"
    carried = look.get("carry", {}).get(part)
    if carried:
        out.append(mesh("Bag", "box", carried, [0, -0.8, 0], [0.1, 0.26, 0.24]))
    if look.get("camera") and side > 0:
        out.append(mesh("Camera", "box", [0.06, 0.06, 0.07], [0, -0.68, 0.05],
                        [0.16, 0.11, 0.09]))
        out.append(mesh("Lens", "cylinder", [0.12, 0.12, 0.14], [0, -0.68, 0.13],
                        [0.07, 0.05, 0.07], rotation=[90, 0, 0]))
    if look.get("pistol") and side > 0:
        out.append(pistol())
    if look.get("tool") == "hoe" and side > 0:
        out.append(hoe())
    return out


def hoe():
    """A hoe held in the right hand: the handle runs forward and down from the fist, the
    blade at its far end, so the hoeing clip chops it into the ground."""
    wood = [0.5, 0.34, 0.18]
    return entity("Hoe", children=[
        mesh("Handle", "box", wood, [0, 0, 0.45], [0.03, 0.03, 1.3]),
        mesh("Blade", "box", [0.3, 0.3, 0.32], [0, -0.07, 1.08], [0.16, 0.14, 0.015]),
    ], position=[0, -0.62, 0], rotation=[62, 0, 0])


def pistol():
    """A pistol in the right hand, its muzzle along the arm. It is kept shrunk to nothing in
    the hand until a clip draws it."""
    dark = [0.07, 0.07, 0.08]
    return entity("Pistol", children=[
        mesh("Slide", "box", dark, [0, -0.06, 0.01], [0.04, 0.2, 0.06]),
        mesh("Grip", "box", dark, [0, 0.0, -0.06], [0.035, 0.05, 0.11], rotation=[-15, 0, 0]),
    ], position=[0, -0.63, 0], scale=[PISTOL_HIDDEN] * 3)


def leg_meshes(look):
    out = [mesh("Mesh", "capsule", look["bottom"], [0, -0.42, 0], [0.15, 0.43, 0.15]),
           mesh("Shoe", "box", look["shoes"], [0, -0.88, 0.04], [0.12, 0.08, 0.26])]
    if look.get("shorts"):
        out.append(mesh("Shorts", "capsule", look["shorts"], [0, -0.14, 0], [0.17, 0.17, 0.17]))
    return out


def pelvis_meshes(look):
    if look.get("skirt"):
        # A longer skirt hangs lower and flares a little more.
        half = look.get("skirt_length", 0.22)
        return [mesh("Mesh", "box", look["bottom"], [0, -0.02, 0], [0.32, 0.2, 0.2]),
                mesh("Skirt", "cylinder", look["skirt"], [0, 0.08 - half, 0],
                     [0.46 + (half - 0.22) / 2, half, 0.36 + (half - 0.22) / 2])]
    return [mesh("Mesh", "box", look.get("shorts", look["bottom"]), [0, -0.02, 0],
                 [0.34, 0.2, 0.21])]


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

# The carried crate's middle, from the waist: in front of the chest at the hands' height.
CRATE_AT = (0, 0.14, 0.36)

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
        zone, zone_fields = ("Hit_Head", effects) if name == "Head" else ("Hit_Body", effects)
        # Only a body zone tells the mission whom the player shot, so a target's or an
        # innocent's head is a body zone that strikes as a head does (the head's corpse, damage
        # and bonus): a head shot that kills a target is a kill of the target, and one that
        # kills an innocent fails the mission (else, with one target down, it would count as
        # the last kill and win).
        if name == "Head" and look["tag"] in ("Target", "Innocent"):
            zone, zone_fields = "Hit_Body", dict(effects, Suffix=2, DamageMult=3)
        # Triggers: the character controller sweeps past its own body's zones, and ray casts
        # (the rifle's hit rays) still find them.
        collider = dict(fields, is_trigger=True)
        return entity(name, [(kind, collider), (zone, zone_fields)], DRESS[name](look),
                      tag=look["tag"], position=list(PARTS[name][1]))

    clips = "clips/guard.yaml" if look.get("rifle") else "clips/person.yaml"
    if look.get("clips"):
        clips = f"clips/{look['clips']}.yaml"
    components = [("CharacterController", {"radius": 0.3, "height": 1.8,
                                           "center": [0, 0.9, 0]})]
    if "enemy" in look:
        components += [("Animation", {"clips": clips, "clip": look["enemy"]["beforeAnimation"]}),
                       ("Enemy", look["enemy"])]
    elif "walker" in look:
        # A walker on a fixed path moves by its WaypointWalker instead of a guard's wander;
        # the scene gives each one its way points.
        walker = look["walker"]
        components += [("Animation", {"clips": clips, "clip": walker["standAnimation"]}),
                       ("WaypointWalker", walker)]
    else:
        # Someone who stays where the scene puts them, in one clip ("still").
        components.append(("Animation", {"clips": clips, "clip": look["still"]["clip"]}))
    components.append(("DamageManager", {"hp": 100,
                                         "deadbody": [f"prefabs/corpse_{look_id}.yaml"] * 3}))
    if look.get("rifle"):
        components.append(("enablingGunShotEffects",
                           {"humanGunsEffect": ["./Pelvis/Torso/GuardRifle/MuzzleFlash"]}))
    # Layer 2: the rifle's rays pass the capsule and meet the zones inside it.
    return entity(root, components, [build_tree(look, part)], layer=2)


def corpse(look_id, look, root=None, scripts=True):
    root = root or look["name"] + "Corpse"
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
    if not scripts:
        return entity(root, children=[build_tree(look, part)])
    return entity(root, [("AS_RagdollReplace", {}), ("RagdollForce", {"startingVelocity":
                                                                      [0, 0.2, 1.6]})],
                  [build_tree(look, part)])


# --- The car rides ---------------------------------------------------------------------------

RIDER_HEIGHT = 1.85
PISTOL_HIDDEN = 0.01   # the pistol's scale while holstered: too small to see
ARROW_RED = [1.0, 0.08, 0.05]


def rider_look(look):
    # Every rider has a pistol in the hand, shown only when a clip draws it; the ragdoll is
    # dressed the same so the two trees stay alike part for part.
    return dict(look, pistol=True)


def marker_arrow():
    """The marker over a targeted person: a red point turned down, 0.5 m over the head."""
    rings = [mesh(f"Cone{i}", "cylinder", ARROW_RED, [0, 0.035 + 0.07 * i, 0],
                  [0.08 + 0.11 * i, 0.035, 0.08 + 0.11 * i]) for i in range(4)]
    shaft = mesh("Shaft", "box", ARROW_RED, [0, 0.46, 0], [0.14, 0.26, 0.14])
    return entity("Arrow", children=rings + [shaft], active=False,
                  position=[0, 2.45, 0])


def rider(look_id, look):
    look = rider_look(look)

    def part(name):
        return entity(name, children=DRESS[name](look), position=list(PARTS[name][1]))

    # One trigger round the whole body: a scripted bullet entering it kills. Layer 2: the
    # pointer's rays pass through it.
    components = [
        ("Animation", {"clips": "clips/rider.yaml", "clip": "idle"}),
        ("BoxCollider", {"size": [0.6, RIDER_HEIGHT, 0.5], "center": [0, RIDER_HEIGHT / 2, 0],
                         "is_trigger": True}),
    ]
    children = [build_tree(look, part), marker_arrow(),
                entity("TargetCube", position=[0, 1.35, 0])]
    return entity(look["name"], components, children, layer=2)


def ragdoll(look_id, look):
    """Like the corpse, with no scripts: the death script poses it from the living body by
    part name and throws it."""
    return corpse(look_id, rider_look(look), root=look["name"] + "Ragdoll", scripts=False)


# The seated pose, from the seat: hips just above it, the thighs forward and down to the
# car's floor, the arms down to the rifle on the lap.
SEAT_PELVIS = (0, 0.12, 0)
SEATED = {
    "Torso": [-6, 0, 0],
    "Head": [4, 0, 0],
    "LeftArm": [-26, 0, 13],
    "RightArm": [-26, 0, -13],
    "LeftLeg": [-72, 0, -4],
    "RightLeg": [-72, 0, 4],
}


def lap_rifle():
    dark = [0.07, 0.07, 0.08]
    wood = [0.36, 0.22, 0.12]
    return entity("Rifle", children=[
        mesh("Stock", "box", wood, [0, -0.02, -0.38], [0.05, 0.12, 0.28]),
        mesh("Body", "box", dark, [0, 0, -0.06], [0.06, 0.08, 0.38]),
        mesh("Scope", "cylinder", dark, [0, 0.07, -0.04], [0.045, 0.13, 0.045],
             rotation=[90, 0, 0]),
        mesh("Barrel", "cylinder", dark, [0, 0.01, 0.38], [0.025, 0.26, 0.025],
             rotation=[90, 0, 0]),
    ], position=[-0.04, 0.01, 0.21], rotation=[0, -78, 0])


def seated_player():
    look = PLAYER

    def part(name):
        children = DRESS[name](look)
        if name == "Pelvis":
            children.append(lap_rifle())
        kw = {"position": list(SEAT_PELVIS if name == "Pelvis" else PARTS[name][1])}
        if name in SEATED:
            kw["rotation"] = SEATED[name]
        return entity(name, children=children, **kw)

    return entity(look["name"], [("Animation", {"clips": "clips/seated.yaml",
                                                "clip": "SITTING"})],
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


def clip(name, length, tracks, wrap="loop"):
    return {"name": name, "length": length, "tracks": tracks, "wrap": wrap}


def track(part, rotation=None, position=None, scale=None):
    t = {"path": PATHS.get(part, part)}
    if rotation is not None:
        t["rotation"] = rotation
    if position is not None:
        t["position"] = position
    if scale is not None:
        t["scale"] = scale
    return t


def keys(pairs):
    return [[num(t), v] for t, v in pairs]


def gait(length, legs, arms, bob, lean, twist, arm_out=5, arms_fixed=None, head_pitch=0,
         arm_bias=0):
    """A walking or running cycle. Negative x swings a limb forward; `arm_bias` holds the
    swinging arms that far forward."""
    q = [0, length / 4, length / 2, 3 * length / 4, length]
    left_leg = [(t, [-v, 0, 0]) for t, v in swing(q, legs)]
    right_leg = [(t, [v, 0, 0]) for t, v in swing(q, legs)]
    if arms_fixed:
        left_arm = [(0, arms_fixed[0]), (length, arms_fixed[0])]
        right_arm = [(0, arms_fixed[1]), (length, arms_fixed[1])]
    else:
        left_arm = [(t, [v + arm_bias, 0, -arm_out]) for t, v in swing(q, arms)]
        right_arm = [(t, [-v + arm_bias, 0, arm_out]) for t, v in swing(q, arms)]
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
        # Hoeing a field: bent over, both arms lift the hoe and chop it down, twice in the
        # clip's length.
        clip("Hoe", 2.4, hoeing(2.4)),
        # Seated on a chair, the forearms on the table in front.
        clip("Sit", 4.0, seated_person(arms=([-48, 0, 4], [-48, 0, -4]), head=[6, 0, 0])),
        # Cowering in the chair, both hands up.
        clip("SitAlert", 1.2, seated_person(arms=([-150, 0, 20], [-150, 0, -20]),
                                            head=[14, 0, 0], torso=[10, 0, 0], length=1.2)),
    ]


def hoeing(length):
    up, down = -70, -28
    times = [0, length / 4, length / 2, 3 * length / 4, length]
    arms = [(t, v) for t, v in zip(times, [down, up, down, up, down])]
    torso = [(t, v) for t, v in zip(times, [28, 20, 28, 20, 28])]
    return [
        track("Pelvis", keys([(0, [0, 0, 0]), (length, [0, 0, 0])]),
              keys([(0, [0, 0.95, 0]), (length, [0, 0.95, 0])])),
        track("Torso", keys([(t, [v, 0, 0]) for t, v in torso])),
        track("Head", keys([(0, [-10, 0, 0]), (length, [-10, 0, 0])])),
        track("LeftArm", keys([(t, [v, 0, -18]) for t, v in arms])),
        track("RightArm", keys([(t, [v, 0, 8]) for t, v in arms])),
        track("LeftLeg", keys([(0, [-14, 0, -3]), (length, [-14, 0, -3])])),
        track("RightLeg", keys([(0, [10, 0, 3]), (length, [10, 0, 3])])),
    ]


# The seated pelvis (on a chair seat 0.46 m up) and the legs forward and down to the ground.
SIT_PELVIS = [0, 0.58, 0]
SIT_LEGS = ([-58, 0, -4], [-58, 0, 4])


def seated_person(arms, head, torso=(4, 0, 0), length=4.0):
    """Sitting still but for a slow breath and a nod."""
    torso = list(torso)
    breath = [torso[0] + 2, torso[1], torso[2]]
    return [
        track("Pelvis", keys([(0, [0, 0, 0]), (length, [0, 0, 0])]),
              keys([(0, SIT_PELVIS), (length, SIT_PELVIS)])),
        track("Torso", keys([(0, torso), (length / 2, breath), (length, torso)])),
        track("Head", keys([(0, head), (length / 2, [head[0] + 4, head[1], head[2]]),
                            (length, head)])),
        track("LeftArm", keys([(0, arms[0]), (length, arms[0])])),
        track("RightArm", keys([(0, arms[1]), (length, arms[1])])),
        track("LeftLeg", keys([(0, SIT_LEGS[0]), (length, SIT_LEGS[0])])),
        track("RightLeg", keys([(0, SIT_LEGS[1]), (length, SIT_LEGS[1])])),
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
    # Alerted and holding ground: standing, the rifle at the shoulder.
    out.append(clip("Aim", 4.0, idle(arms=raised, head_turn=4) +
                    [rifle_track(*RIFLE_RAISED, 4.0)]))
    return out


def still(frames):
    """Tracks through (time, pose) frames of the body alone (no pistol): people who keep to
    their spot."""
    out = []
    for part in ORDER:
        position = keys([(t, p["at"]) for t, p in frames]) if part == "Pelvis" else None
        out.append(track(part, keys([(t, p[part]) for t, p in frames]), position))
    return out


def posted_guard_clips():
    """Guards who hold their post: the guard's gaits, and when alerted they stand and fire
    from the shoulder, the rifle kicking at each shot."""
    raised_arms = {"LeftArm": [-82, 22, 0], "RightArm": [-76, -12, 0]}
    aim = pose(Torso=[3, 0, 0], Head=[-2, 0, 0], LeftLeg=[-10, 0, -5], RightLeg=[8, 0, 5],
               **raised_arms)
    look_left = pose(aim, Torso=[3, 8, 0], Head=[-2, 6, 0])
    look_right = pose(aim, Torso=[3, -8, 0], Head=[-2, -6, 0])
    position, rotation = RIFLE_RAISED
    kick_position = [position[0], position[1] + 0.02, position[2] - 0.06]
    kick_rotation = [rotation[0] - 9, rotation[1], rotation[2]]
    shots = [0, 0.8, 1.6, 2.4, 3.2]
    rifle_position, rifle_rotation = [], []
    for t in shots:
        rifle_position += [(t, position), (t + 0.05, kick_position), (t + 0.3, position)]
        rifle_rotation += [(t, rotation), (t + 0.05, kick_rotation), (t + 0.3, rotation)]
    rifle_position.append((4.0, position))
    rifle_rotation.append((4.0, rotation))
    out = [c for c in guard_clips() if c["name"] != "Alert"]
    out.append(clip("Alert", 4.0, still([(0, aim), (1.4, look_left), (2.6, look_right),
                                         (4.0, aim)]) +
                    [track("Pelvis/Torso/GuardRifle", keys(rifle_rotation),
                           keys(rifle_position))]))
    return out


def dockhand_clips():
    """The smugglers on the pier: standing and looking round, or holding a crate before the
    chest; once alerted, hunched and looking about where they stand."""
    hold = {"LeftArm": [-52, 0, 12], "RightArm": [-52, 0, -12]}
    carry = pose(Torso=[4, 0, 0], **hold)
    wary = pose(at=[0, 0.92, 0], Torso=[14, 0, 0], Head=[-8, 0, 0], LeftArm=[-40, 0, -14],
                RightArm=[-40, 0, 14], LeftLeg=[-14, 0, -6], RightLeg=[10, 0, 6])
    wary_carry = pose(wary, **hold)

    def glances(base, turn):
        return [(0, base), (0.5, pose(base, Head=[base["Head"][0], turn, 0])),
                (1.1, pose(base, Head=[base["Head"][0], -turn, 0])), (1.6, base)]

    return [
        clip("Idle", 4.0, idle(head_turn=25)),
        clip("Carry", 4.0, still([(0, carry), (1, pose(carry, Head=[4, 14, 0])),
                                  (2, pose(carry, Torso=[6, 0, 0])),
                                  (3, pose(carry, Head=[4, -14, 0])), (4, carry)])),
        clip("Alert", 1.6, still(glances(wary, 40))),
        clip("CarryAlert", 1.6, still(glances(wary_carry, 40))),
    ]


def held(part, rotation, length):
    return track(part, keys([(0, rotation), (length, rotation)]))


def walker_clips():
    """The park's people: the walkers' gaits, their meeting, sitting on a bench and standing
    at a pram."""
    sit_at = [0, 0.55, 0]
    sit = [
        track("Pelvis", keys([(0, [0, 0, 0]), (4, [0, 0, 0])]), keys([(0, sit_at), (4, sit_at)])),
        track("Torso", keys([(0, [-6, 0, 0]), (2, [-4, 4, 0]), (4, [-6, 0, 0])])),
        track("Head", keys([(0, [6, 0, 0]), (1.5, [8, 15, 0]), (3, [4, -10, 0]),
                            (4, [6, 0, 0])])),
        held("LeftArm", [-38, 0, -8], 4),
        held("RightArm", [-38, 0, 8], 4),
        held("LeftLeg", [-60, 0, -4], 4),
        held("RightLeg", [-60, 0, 4], 4),
    ]
    # Both hands on the pram's handle, rocking it to and fro.
    pram = [
        track("Pelvis", keys([(0, [0, 0, 0]), (2, [0, 0, 0])]),
              keys([(0, list(PELVIS_AT)), (1, [0, PELVIS_AT[1], 0.03]), (2, list(PELVIS_AT))])),
        track("Torso", keys([(0, [6, 0, 0]), (1, [10, 0, 0]), (2, [6, 0, 0])])),
        track("Head", keys([(0, [14, 0, 0]), (1, [18, 0, 0]), (2, [14, 0, 0])])),
        track("LeftArm", keys([(0, [-48, 0, 10]), (1, [-56, 0, 10]), (2, [-48, 0, 10])])),
        track("RightArm", keys([(0, [-48, 0, -10]), (1, [-56, 0, -10]), (2, [-48, 0, -10])])),
        held("LeftLeg", [-6, 0, -2], 2),
        track("RightLeg", keys([(0, [8, 0, 2]), (1, [4, 0, 2]), (2, [8, 0, 2])])),
    ]
    # Talking: hands up in front, each making a point in turn, the head nodding.
    meet = [
        track("Pelvis", keys([(0, [0, 0, 0]), (4, [0, 0, 0])]),
              keys([(0, list(PELVIS_AT)), (4, list(PELVIS_AT))])),
        track("Torso", keys([(0, [2, 0, 0]), (1, [3, 6, 0]), (2, [2, 0, 0]), (3, [3, -6, 0]),
                             (4, [2, 0, 0])])),
        track("Head", keys([(0, [0, 0, 0]), (0.6, [8, 0, 0]), (1.2, [0, 0, 0]),
                            (2.6, [6, 0, 0]), (4, [0, 0, 0])])),
        track("LeftArm", keys([(0, [-62, 0, 14]), (1, [-84, 0, 22]), (2, [-50, 0, 8]),
                               (3, [-30, 0, -4]), (4, [-62, 0, 14])])),
        track("RightArm", keys([(0, [-40, 0, -6]), (1, [-30, 0, 4]), (2, [-66, 0, -16]),
                                (3, [-88, 0, -22]), (4, [-40, 0, -6])])),
        held("LeftLeg", [0, 0, -3], 4),
        held("RightLeg", [0, 0, 3], 4),
    ]
    return [
        clip("Idle", 4.0, idle()),
        clip("Walk", 1.0, gait(1.0, legs=24, arms=18, bob=0.025, lean=3, twist=4)),
        clip("Jog", 0.7, gait(0.7, legs=32, arms=24, bob=0.05, lean=8, twist=5, arm_out=10,
                               arm_bias=-40)),
        clip("Sit", 4.0, sit),
        clip("Pram", 2.0, pram),
        clip("Talk", 4.0, meet),
        # Panic: hurrying (or stepping on the spot) with both hands over the head.
        clip("Alert", 0.8, gait(0.8, legs=30, arms=0, bob=0.035, lean=6, twist=3,
                                 arms_fixed=([-160, 0, 18], [-160, 0, -18]))),
    ]


# --- The car rides' clips ---------------------------------------------------------------------
# Poses are whole bodies: every part's rotation, where the pelvis is ("at") and the pistol's
# scale. Clips run through poses at times; every clip keys every part, so a cross-fade from
# any clip to any other moves the whole body.

PISTOL_PATH = "Pelvis/Torso/RightArm/Pistol"
PISTOL_SHOWN = 1

STAND = {
    "Pelvis": [0, 0, 0], "Torso": [0, 0, 0], "Head": [0, 0, 0],
    "LeftArm": [0, 0, -4], "RightArm": [0, 0, 4],
    "LeftLeg": [0, 0, -1], "RightLeg": [0, 0, 1],
    "at": list(PELVIS_AT), "pistol": PISTOL_HIDDEN,
}


def pose(base=None, **parts):
    out = dict(base or STAND)
    out.update(parts)
    return out


# Kneeling: the hips come down to knee height and the legs fold back to the ground.
KNEEL = pose(at=[0, 0.56, 0], LeftLeg=[58, 0, -6], RightLeg=[58, 0, 6], Head=[8, 0, 0])
# Arms straight up and apart, a V over the head.
ARMS_UP = {"LeftArm": [-8, 0, -155], "RightArm": [-8, 0, 155]}
# Arms up and back, the hands together behind the head.
ARMS_BEHIND_HEAD = {"LeftArm": [160, 0, 25], "RightArm": [160, 0, -25]}
# Face down on the ground, head to one side, arms stretched out past it.
LYING = pose(at=[0, 0.14, 0], Pelvis=[90, 0, 0], Head=[0, 70, 0],
             LeftArm=[-170, 0, -28], RightArm=[-170, 0, 28],
             LeftLeg=[0, 0, -6], RightLeg=[0, 0, 6])
# Both hands on the pistol at arm's length, feet apart.
AIM = pose(Torso=[4, 0, 0], Head=[4, 0, 0], LeftArm=[-80, 0, 22], RightArm=[-88, 0, -14],
           LeftLeg=[-12, 0, -4], RightLeg=[10, 0, 4], pistol=PISTOL_SHOWN)


def posed(frames):
    """Tracks through (time, pose) frames."""
    out = []
    for part in ORDER:
        position = keys([(t, p["at"]) for t, p in frames]) if part == "Pelvis" else None
        out.append(track(part, keys([(t, p[part]) for t, p in frames]), position))
    out.append(pistol_track([(t, p["pistol"]) for t, p in frames]))
    return out


def pistol_track(scales):
    return track(PISTOL_PATH, scale=keys([(t, [v, v, v]) for t, v in scales]))


def holstered(length):
    return pistol_track([(0, PISTOL_HIDDEN), (length, PISTOL_HIDDEN)])


def rider_clips():
    kneel_up = pose(KNEEL, **ARMS_UP)
    kneel_behind = pose(KNEEL, **ARMS_BEHIND_HEAD)
    stooping = pose(KNEEL, Torso=[30, 0, 0], Head=[-10, 0, 0], LeftArm=[-60, 0, -10],
                    RightArm=[-60, 0, 10])
    pleading = pose(at=[0, 0.94, 0], Torso=[12, 0, 0], Head=[18, 0, 0],
                    LeftArm=[-125, 0, 8], RightArm=[-125, 0, -8],
                    LeftLeg=[-8, 0, -3], RightLeg=[-8, 0, 3])
    recoil = pose(AIM, Head=[0, 0, 0], LeftArm=[-98, 0, 22], RightArm=[-106, 0, -14])
    draw = pose(Torso=[2, 0, 0], RightArm=[16, 0, 14])

    def talk(t, right, left, head, torso):
        return (t, pose(RightArm=right, LeftArm=left, Head=head, Torso=torso))

    return [
        clip("idle", 4.0, idle(head_turn=25) + [holstered(4.0)]),
        clip("running", 0.6, gait(0.6, legs=46, arms=44, bob=0.06, lean=14, twist=8, arm_out=8,
                                   head_pitch=-10, arm_bias=-10) + [holstered(0.6)]),
        clip("neeldown_handsback", 0.8, posed([
            (0, STAND), (0.35, pose(**ARMS_BEHIND_HEAD)), (0.8, kneel_behind)]),
            wrap="clamp_forever"),
        clip("neeldown_hands up", 0.8, posed([
            (0, STAND), (0.3, pose(**ARMS_UP)), (0.8, kneel_up)]), wrap="clamp_forever"),
        clip("fulldown_onland", 1.2, posed([
            (0, STAND), (0.5, stooping), (1.2, LYING)]), wrap="clamp_forever"),
        # Hands kept up, a little unsteady.
        clip("handsup", 2.0, posed([
            (0, pose(**ARMS_UP)),
            (1, pose(Head=[-6, 0, 0], LeftArm=[-12, 0, -148], RightArm=[-12, 0, 148])),
            (2, pose(**ARMS_UP))])),
        clip("police gun gng to shoot", 0.5, posed([
            (0, STAND), (0.18, draw), (0.22, pose(draw, pistol=PISTOL_SHOWN)), (0.5, AIM)]),
            wrap="clamp_forever"),
        # Aiming, with a shot's kick now and then.
        clip("gun_shooting idle", 1.2, posed([
            (0, AIM), (0.07, recoil), (0.3, AIM), (1.2, AIM)])),
        # Hunched, head down, both hands up in front: don't shoot.
        clip("surrender", 1.6, posed([
            (0, pleading),
            (0.8, pose(pleading, LeftArm=[-118, 0, 10], RightArm=[-118, 0, -10],
                       Head=[22, 0, 0])),
            (1.6, pleading)])),
        # Jogging: shorter strides than running, the arms held forward as if bent.
        clip("jogging", 0.8, gait(0.8, legs=30, arms=20, bob=0.05, lean=8, twist=5, arm_out=10,
                                   arm_bias=-40) + [holstered(0.8)]),
        # Chatting: the hands take turns to make a point, the head nods and turns.
        clip("talking", 4.0, posed([
            talk(0, [-15, 0, 8], [-6, 0, -5], [0, 0, 0], [0, 0, 0]),
            talk(0.7, [-58, 0, -6], [-6, 0, -5], [0, 14, 0], [0, 6, 0]),
            talk(1.4, [-36, 0, 10], [-8, 0, -5], [8, 8, 0], [0, 4, 0]),
            talk(2.2, [-12, 0, 6], [-54, 0, 6], [0, -14, 0], [0, -6, 0]),
            talk(3.0, [-10, 0, 6], [-24, 0, -8], [6, -4, 0], [0, -2, 0]),
            talk(4.0, [-15, 0, 8], [-6, 0, -5], [0, 0, 0], [0, 0, 0]),
        ])),
    ]


def seated_clips():
    sit = dict(SEATED, Pelvis=[0, 0, 0], at=list(SEAT_PELVIS))

    def seated(t, torso, head):
        return (t, dict(sit, Torso=torso, Head=head))

    frames = [seated(0, [-6, 0, 0], [4, 0, 0]), seated(1, [-5, 0, 1.5], [4, 6, 0]),
              seated(2, [-6, 0, 0], [5, 0, 0]), seated(3, [-5, 0, -1.5], [4, -6, 0]),
              seated(4, [-6, 0, 0], [4, 0, 0])]
    tracks = []
    for part in ORDER:
        position = keys([(t, p["at"]) for t, p in frames]) if part == "Pelvis" else None
        tracks.append(track(part, keys([(t, p[part]) for t, p in frames]), position))
    return [
        # Riding along: settled in the seat, swaying a little with the car.
        clip("SITTING", 4.0, tracks),
        clip("idle", 4.0, idle()),
    ]


def clip_name(name: str) -> str:
    return f'"{name}"' if " " in name else name


def clips_document(comment: str, clips) -> str:
    out = ["# Generated by tools/make_people.py: change the script and run it again.",
           f"# {comment}", "clips:"]
    for c in clips:
        out.append(f"  - name: {clip_name(c['name'])}")
        out.append(f"    length: {num(c['length'])}")
        out.append(f"    wrap: {c.get('wrap', 'loop')}")
        out.append("    tracks:")
        for t in c["tracks"]:
            out.append(f"      - path: {t['path']}")
            for channel in ("rotation", "position", "scale"):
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
        if not any(kind in look for kind in ("enemy", "walker", "still")):
            continue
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
    save("clips/guard_posted.yaml", clips_document(
        "Guards at their posts: the guard's gaits, and firing from where they stand when "
        "alerted.", posted_guard_clips()))
    save("clips/dockhand.yaml", clips_document(
        "The smugglers on the pier: standing, holding a crate, and wary where they stand.",
        dockhand_clips()))
    save("clips/walker.yaml", clips_document(
        "The park's people: walking, jogging, talking with their hands, sitting on a bench, "
        "rocking a pram, panicking.", walker_clips()))
    for look_id, look in LOOKS.items():
        if not look.get("rider"):
            continue
        save(f"prefabs/rider_{look_id}.yaml",
             document(f"In the car rides. {look['about']}", rider(look_id, look)))
        save(f"prefabs/ragdoll_{look_id}.yaml",
             document(f"The ragdoll that takes {look['name']}'s place when a bullet strikes: the "
                      "living parts, each a rigid body joined to its parent.",
                      ragdoll(look_id, look)))
    save("clips/rider.yaml", clips_document(
        "How the car rides' people stand, run, kneel, lie down, give up, draw and talk.",
        rider_clips()))
    save("prefabs/seated_player.yaml", document(PLAYER["about"], seated_player()))
    save("clips/seated.yaml", clips_document(
        "The player in the car: seated, and standing (any other clip ends the seat's).",
        seated_clips()))
    for relative in written:
        print("wrote content/" + relative)
    return 0


if __name__ == "__main__":
    sys.exit(main())
