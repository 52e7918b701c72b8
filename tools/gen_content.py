#!/usr/bin/env python3
"""Writes the game's characters, effects, clips, animator, materials and the two level scenes into content/.

Run from anywhere: python3 tools/gen_content.py. The generated JSON is committed, so a build needs no generator.
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# Physics layers.
L_DEFAULT, L_UI, L_GROUND, L_PLAYER, L_ENEMY, L_BONES, L_BOMB, L_PROPS = 0, 5, 6, 8, 9, 10, 11, 12


def fix_ranges(node):
    """Particle lifetimes, speeds and sizes are [min, max] ranges: a single number becomes a spread of 20%."""
    if isinstance(node, dict):
        if node.get("type") == "ParticleEffect":
            for key in ("lifetime", "speed", "startSize"):
                if isinstance(node.get(key), (int, float)):
                    v = node[key]
                    node[key] = [round(v * 0.8, 3), round(v * 1.2, 3)]
        for v in node.values():
            fix_ranges(v)
    elif isinstance(node, list):
        for v in node:
            fix_ranges(v)


def write(rel, data):
    fix_ranges(data)
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ---- materials ----------------------------------------------------------------------------------------------
MATERIALS = {
    "HexRed": {"color": "#ff2a1f", "emissive": [0.55, 0.05, 0.02, 1]},
    "HexTop": {"color": "#f2c14e", "rimColor": [1, 1, 1, 0.15]},
    "HexSide": {"color": "#b9772e"},
    "Stone": {"color": "#8d99ae"},
    "Skin": {"color": "#f1c27d"},
    "Eye": {"color": "#1b1b1b"},
    "Shadow": {"color": "#00000060", "shadowCaster": False},
    "BarrelRed": {"color": "#c0392b"},
    "AsteroidRock": {"color": "#6d4c41"},
    "AimRing": {"color": "#ffffffc0", "emissive": [0.6, 0.6, 0.6, 1], "shadowCaster": False},
    "Void": {"color": "#1d1f3a"},
}
# Five skins per character: body, accent.
PALETTES = {
    "Player": [("#2f80ed", "#f2f2f2"), ("#27ae60", "#f2c94c"), ("#9b51e0", "#56ccf2"), ("#f2994a", "#333333"),
               ("#eb5757", "#ffffff")],
    "Brute": [("#6b4226", "#c0392b"), ("#4e342e", "#ff7043"), ("#3e2723", "#8d6e63"), ("#5d4037", "#ffca28"),
              ("#795548", "#212121")],
    "Runner": [("#00bfa5", "#004d40"), ("#76ff03", "#33691e"), ("#18ffff", "#006064"), ("#c6ff00", "#827717"),
               ("#64ffda", "#263238")],
    "Bomber": [("#d50000", "#212121"), ("#c51162", "#ffd600"), ("#aa00ff", "#000000"), ("#ff6d00", "#3e2723"),
               ("#dd2c00", "#fafafa")],
    "Sniper": [("#455a64", "#ffeb3b"), ("#263238", "#00e5ff"), ("#37474f", "#ff4081"), ("#546e7a", "#b2ff59"),
               ("#607d8b", "#ff9100")],
    "Ninja": [("#311b92", "#e040fb"), ("#1a1a2e", "#ff5252"), ("#4a148c", "#ffd740"), ("#212121", "#69f0ae"),
              ("#283593", "#ff6e40")],
}
# The playable characters after the first ("Player"): five skins each, far apart in hue, so a skin reads at a
# glance on the character screen and in the arena.
HEROES = ["Knight", "Wizard", "Robot", "Astronaut", "Bunny"]
PALETTES.update({
    "Knight": [("#c0392b", "#b0bec5"), ("#1e88e5", "#ffd54f"), ("#2e7d32", "#a1887f"), ("#262626", "#ef5350"),
               ("#f5f5f5", "#ffb300")],
    "Wizard": [("#5e35b1", "#ffd740"), ("#1565c0", "#e0e0e0"), ("#c62828", "#212121"), ("#00897b", "#ffab40"),
               ("#37474f", "#b388ff")],
    "Robot": [("#ff7043", "#90a4ae"), ("#26c6da", "#455a64"), ("#ffee58", "#424242"), ("#ab47bc", "#cfd8dc"),
              ("#66bb6a", "#263238")],
    "Astronaut": [("#eceff1", "#ff6f00"), ("#ff8a65", "#37474f"), ("#4fc3f7", "#eceff1"), ("#aed581", "#33691e"),
                  ("#f06292", "#311b92")],
    "Bunny": [("#f5f5f5", "#f48fb1"), ("#8d6e63", "#fff3e0"), ("#9e9e9e", "#ffcdd2"), ("#ffcc80", "#ffffff"),
              ("#3a3a3a", "#ff4081")],
})
MATERIALS.update({
    "Glass": {"color": "#d6f3ff55", "emissive": [0.1, 0.15, 0.2, 1], "rimColor": [1, 1, 1, 0.6],
              "shadowCaster": False},
    "Beard": {"color": "#eeeeee"},
    "Nose": {"color": "#ff80ab"},
    "Backdrop": {"color": "#5a78c8", "emissive": [0.12, 0.16, 0.3, 1], "shadowCaster": False},
})
for who, skins in PALETTES.items():
    for i, (body, accent) in enumerate(skins):
        MATERIALS[f"{who}Body{i}"] = {"color": body, "rimColor": [1, 1, 1, 0.35]}
        MATERIALS[f"{who}Accent{i}"] = {"color": accent}

# ---- skeleton -----------------------------------------------------------------------------------------------
# The character's root stands at its feet, so a character stood up where its hip lay starts above the floor and
# drops onto it; the capsule's centre is 0.9 m up and the pelvis sits 0.1 m above that.
CAPSULE_CENTRE = 0.9
HIP_HEIGHT = CAPSULE_CENTRE + 0.1

# name, parent, local position (m), collider, joint, joint axis, mass (kg).
BONES = [
    ("hip", None, [0, HIP_HEIGHT, 0], ("box", [0.34, 0.2, 0.22]), None, None, 3),
    ("spine", "hip", [0, 0.1, 0], ("capsule", 0.12, 0.5, [0, 0.25, 0]), "hinge", [1, 0, 0], 3),
    ("head", "spine", [0, 0.5, 0], ("sphere", 0.14, [0, 0.12, 0]), "cone", [0, 1, 0], 1.5),
    ("arm_upper_l", "spine", [-0.2, 0.42, 0], ("capsule", 0.05, 0.3, [0, -0.15, 0]), "cone", [0, -1, 0], 1),
    ("arm_lower_l", "arm_upper_l", [0, -0.3, 0], ("capsule", 0.05, 0.3, [0, -0.15, 0]), "hinge", [1, 0, 0], 1),
    ("arm_upper_r", "spine", [0.2, 0.42, 0], ("capsule", 0.05, 0.3, [0, -0.15, 0]), "cone", [0, -1, 0], 1),
    ("arm_lower_r", "arm_upper_r", [0, -0.3, 0], ("capsule", 0.05, 0.3, [0, -0.15, 0]), "hinge", [1, 0, 0], 1),
    ("leg_upper_l", "hip", [-0.1, -0.1, 0], ("capsule", 0.07, 0.45, [0, -0.22, 0]), "cone", [0, -1, 0], 2),
    ("leg_lower_l", "leg_upper_l", [0, -0.45, 0], ("capsule", 0.06, 0.45, [0, -0.22, 0]), "hinge", [1, 0, 0], 1.5),
    ("leg_upper_r", "hip", [0.1, -0.1, 0], ("capsule", 0.07, 0.45, [0, -0.22, 0]), "cone", [0, -1, 0], 2),
    ("leg_lower_r", "leg_upper_r", [0, -0.45, 0], ("capsule", 0.06, 0.45, [0, -0.22, 0]), "hinge", [1, 0, 0], 1.5),
]
BONE_PATH = {}
for name, parent, *_ in BONES:
    BONE_PATH[name] = (BONE_PATH[parent] + "/" if parent else "") + name


def bone_node(name, parent, pos, collider, joint, axis, mass):
    comps = [{"type": "RigidBody", "mass": mass, "isKinematic": True, "drag": 0.05, "angularDrag": 0.85}]
    kind = collider[0]
    if kind == "box":
        comps.append({"type": "BoxCollider", "size": collider[1]})
    elif kind == "capsule":
        comps.append({"type": "CapsuleCollider", "radius": collider[1], "height": collider[2],
                      "center": collider[3]})
    else:
        comps.append({"type": "SphereCollider", "radius": collider[1], "center": collider[2]})
    if joint == "hinge":
        comps.append({"type": "HingeJoint", "connectedBody": "/" + BONE_PATH[parent], "axis": axis,
                      "lowerLimit": -10 if name.startswith("arm") or name == "spine" else -120,
                      "upperLimit": 120 if name.startswith("arm") else (30 if name == "spine" else 5)})
    elif joint == "cone":
        comps.append({"type": "ConeTwistJoint", "connectedBody": "/" + BONE_PATH[parent], "axis": axis,
                      "swingLimit1": 30 if name == "head" else 70, "swingLimit2": 30 if name == "head" else 45,
                      "twistLimit": 20})
    return {"name": name, "layer": L_BONES, "position": pos, "components": comps, "children": []}


def skeleton(hand_extra):
    nodes = {}
    root = None
    for b in BONES:
        n = bone_node(*b)
        nodes[b[0]] = n
        if b[1] is None:
            root = n
        else:
            nodes[b[1]]["children"].append(n)
    # The bomb in the right hand, shown while a throw is possible.
    nodes["arm_lower_r"]["children"].append(hand_extra)
    return root


# How a character type looks: limb thickness, head size, body scale and an accessory.
STYLES = {
    "Player": {"limb": 1.0, "head": 1.0, "torso": 1.0, "accessory": "cap"},
    "Brute": {"limb": 1.6, "head": 0.9, "torso": 1.5, "accessory": "horns"},
    "Runner": {"limb": 0.8, "head": 0.9, "torso": 0.8, "accessory": "crest"},
    "Bomber": {"limb": 1.1, "head": 1.35, "torso": 1.2, "accessory": "fuse"},
    "Sniper": {"limb": 0.9, "head": 1.0, "torso": 1.0, "accessory": "visor"},
    "Ninja": {"limb": 0.85, "head": 0.95, "torso": 0.9, "accessory": "band"},
    # The playable characters: each differs from the others in outline, not only in colour.
    "Knight": {"limb": 1.25, "head": 1.0, "torso": 1.3, "accessory": "helmet"},
    "Wizard": {"limb": 0.85, "head": 1.0, "torso": 0.9, "accessory": "wizard"},
    "Robot": {"limb": 1.3, "head": 1.15, "torso": 1.2, "accessory": "robot", "headMesh": "Box", "metal": True,
              "eyes": False},
    "Astronaut": {"limb": 1.35, "head": 0.95, "torso": 1.3, "accessory": "astronaut"},
    "Bunny": {"limb": 0.85, "head": 1.3, "torso": 0.9, "accessory": "ears", "furHead": True},
}


def piece(name, bone, mesh, size, material, offset=(0, 0, 0), rot=(0, 0, 0)):
    return {"name": name, "components": [
        {"type": "MeshRenderer", "mesh": mesh, "size": size, "materials": [material]},
        {"type": "BoneFollower", "bone": "/" + BONE_PATH[bone], "offset": list(offset), "rotationOffset": list(rot)}]}


def skin(who, i):
    st = STYLES[who]
    body, accent = f"{who}Body{i}", f"{who}Accent{i}"
    l, h, t = st["limb"], st["head"], st["torso"]
    head_material = accent if st.get("metal") else (body if st.get("furHead") else "Skin")
    parts = [
        piece("Pelvis", "hip", "Box", [0.36 * t, 0.22, 0.24 * t], accent),
        piece("Torso", "spine", "Box" if st.get("metal") else "Capsule",
              [0.36 * t, 0.56 if st.get("metal") else 0.6, 0.26 * t], body, (0, 0.27, 0)),
        piece("Head", "head", st.get("headMesh", "Sphere"), [0.34 * h, 0.34 * h, 0.34 * h], head_material,
              (0, 0.15 * h, 0)),
    ]
    if st.get("eyes", True):
        parts.append(piece("EyeL", "head", "Sphere", [0.06, 0.08, 0.04], "Eye", (-0.06, 0.18 * h, 0.15 * h)))
        parts.append(piece("EyeR", "head", "Sphere", [0.06, 0.08, 0.04], "Eye", (0.06, 0.18 * h, 0.15 * h)))
    for side in "lr":
        parts.append(piece(f"ArmUpper_{side}", f"arm_upper_{side}", "Capsule", [0.11 * l, 0.32, 0.11 * l], body,
                           (0, -0.15, 0)))
        parts.append(piece(f"ArmLower_{side}", f"arm_lower_{side}", "Capsule", [0.1 * l, 0.32, 0.1 * l],
                           accent if st.get("metal") else "Skin", (0, -0.15, 0)))
        parts.append(piece(f"LegUpper_{side}", f"leg_upper_{side}", "Capsule", [0.15 * l, 0.47, 0.15 * l], accent,
                           (0, -0.22, 0)))
        parts.append(piece(f"LegLower_{side}", f"leg_lower_{side}", "Capsule", [0.13 * l, 0.47, 0.13 * l], body,
                           (0, -0.22, 0)))
    acc = st["accessory"]
    if acc == "cap":
        parts.append(piece("Cap", "head", "Cylinder", [0.36, 0.1, 0.36], accent, (0, 0.3, 0)))
        parts.append(piece("CapPeak", "head", "Box", [0.24, 0.03, 0.16], accent, (0, 0.27, 0.18)))
    elif acc == "horns":
        parts.append(piece("HornL", "head", "Cone", [0.08, 0.2, 0.08], accent, (-0.12, 0.32, 0), (0, 0, 25)))
        parts.append(piece("HornR", "head", "Cone", [0.08, 0.2, 0.08], accent, (0.12, 0.32, 0), (0, 0, -25)))
    elif acc == "crest":
        parts.append(piece("Crest", "head", "Box", [0.05, 0.16, 0.3], accent, (0, 0.32, 0)))
    elif acc == "fuse":
        parts.append(piece("Fuse", "head", "Cylinder", [0.05, 0.16, 0.05], accent, (0, 0.42 * h, 0)))
        parts.append(piece("Spark", "head", "Sphere", [0.08, 0.08, 0.08], "HexRed", (0, 0.52 * h, 0)))
    elif acc == "band":
        parts.append(piece("Band", "head", "Cylinder", [0.36 * h, 0.07, 0.36 * h], accent, (0, 0.2 * h, 0)))
        parts.append(piece("BandTail", "head", "Box", [0.05, 0.04, 0.28], accent, (0.06, 0.2 * h, -0.28), (20, 15, 0)))
    elif acc == "visor":
        parts.append(piece("Visor", "head", "Box", [0.3, 0.07, 0.06], accent, (0, 0.18, 0.16)))
        parts.append(piece("Antenna", "head", "Cylinder", [0.02, 0.3, 0.02], accent, (0.1, 0.4, 0)))
    parts += hero_gear(acc, body, accent, h)
    return {"name": f"Skin{i}", "active": i == 0, "children": parts}


def hero_gear(acc, body, accent, h):
    """Head gear and build pieces of the playable characters; nothing for the others."""
    gear = []
    if acc == "helmet":
        # A bucket helm with a slit and a plume, and round pauldrons that square the shoulders.
        gear.append(piece("Helm", "head", "Cylinder", [0.4, 0.38, 0.4], accent, (0, 0.16, 0)))
        gear.append(piece("HelmTop", "head", "Sphere", [0.4, 0.16, 0.4], accent, (0, 0.35, 0)))
        gear.append(piece("Slit", "head", "Box", [0.3, 0.045, 0.05], "Eye", (0, 0.2, 0.19)))
        gear.append(piece("Plume", "head", "Box", [0.06, 0.26, 0.34], body, (0, 0.52, -0.04), (-12, 0, 0)))
        for side, x in (("L", -0.24), ("R", 0.24)):
            gear.append(piece(f"Pauldron{side}", "spine", "Sphere", [0.24, 0.17, 0.24], accent, (x, 0.47, 0)))
    elif acc == "wizard":
        # A tall pointed hat on a wide brim, a long beard, and a robe that flares from the waist.
        gear.append(piece("Brim", "head", "Cylinder", [0.58, 0.03, 0.58], body, (0, 0.28, 0)))
        gear.append(piece("HatBand", "head", "Cylinder", [0.32, 0.06, 0.32], accent, (0, 0.32, 0)))
        gear.append(piece("Hat", "head", "Cone", [0.32, 0.62, 0.32], body, (0, 0.62, -0.04), (-12, 0, 0)))
        gear.append(piece("Beard", "head", "Cone", [0.24, 0.34, 0.14], "Beard", (0, -0.02, 0.11), (180, 0, 0)))
        gear.append(piece("Robe", "hip", "Cone", [0.64, 0.86, 0.5], body, (0, -0.28, 0)))
        gear.append(piece("Sash", "hip", "Cylinder", [0.34, 0.06, 0.26], accent, (0, 0.1, 0)))
    elif acc == "robot":
        # A box head with a glowing visor and an aerial; box chest with a panel.
        gear.append(piece("Visor", "head", "Box", [0.3, 0.08, 0.03], "Glow", (0, 0.18 * h, 0.2 * h)))
        gear.append(piece("Aerial", "head", "Cylinder", [0.03, 0.26, 0.03], accent, (0.08, 0.5, 0)))
        gear.append(piece("AerialTip", "head", "Sphere", [0.09, 0.09, 0.09], "HexRed", (0.08, 0.64, 0)))
        gear.append(piece("EarL", "head", "Cylinder", [0.12, 0.05, 0.12], body, (-0.21, 0.17, 0), (0, 0, 90)))
        gear.append(piece("EarR", "head", "Cylinder", [0.12, 0.05, 0.12], body, (0.21, 0.17, 0), (0, 0, 90)))
        gear.append(piece("ChestPanel", "spine", "Box", [0.22, 0.16, 0.03], accent, (0, 0.32, 0.2)))
    elif acc == "astronaut":
        # A round glass bubble over the head, a collar ring and a life-support pack on the back.
        gear.append(piece("Bubble", "head", "Sphere", [0.56, 0.56, 0.56], "Glass", (0, 0.15, 0)))
        gear.append(piece("Collar", "head", "Cylinder", [0.44, 0.08, 0.44], accent, (0, -0.1, 0)))
        gear.append(piece("Pack", "spine", "Box", [0.4, 0.46, 0.2], accent, (0, 0.28, -0.24)))
        gear.append(piece("PackLight", "spine", "Sphere", [0.07, 0.07, 0.07], "Glow", (0.12, 0.44, -0.34)))
    elif acc == "ears":
        # Two tall ears, a pink nose and a round tail.
        for side, x, tilt in (("L", -0.1, 12), ("R", 0.1, -12)):
            gear.append(piece(f"Ear{side}", "head", "Capsule", [0.11, 0.42, 0.06], body, (x, 0.5, 0), (0, 0, tilt)))
            gear.append(piece(f"EarInner{side}", "head", "Capsule", [0.06, 0.3, 0.02], accent, (x, 0.5, 0.03),
                              (0, 0, tilt)))
        gear.append(piece("Nose", "head", "Sphere", [0.06, 0.045, 0.04], "Nose", (0, 0.12 * h, 0.21 * h)))
        gear.append(piece("Tail", "hip", "Sphere", [0.17, 0.17, 0.17], accent, (0, 0.02, -0.17)))
    return gear


def character(who, is_player, tune):
    hand_bomb = {"name": "myBomb", "position": [0, -0.32, 0.05], "children": [
        {"name": "Mesh", "components": [{"type": "MeshRenderer", "mesh": "Sphere", "size": [0.28, 0.28, 0.28],
                                         "materials": ["Bomb"]}]}]}
    # A world-space canvas of 100 x 16 units at a centimetre each: a 1 m x 0.16 m bar over the head (about
    # 8 px tall in the match camera at 540 x 960), the player's green and the enemies' red, on a dark backing
    # that shows what is lost.
    def stretched(name, inset, image):
        return {"name": name, "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-inset, -inset]},
            dict({"type": "Image"}, **image, raycastTarget=False)]}
    health_bar = {"name": "HealthBar", "active": False, "position": [0, 2.3, 0], "scale": [0.01, 0.01, 0.01],
                  "components": [{"type": "Canvas", "renderMode": "WorldSpace", "referenceResolution": [100, 16]}],
                  "children": [
                      stretched("Back", 0, {"color": "#141414e6"}),
                      stretched("Fill", 3, {"color": "#43d13a" if is_player else "#e53935",
                                            "fillMethod": "Horizontal", "fillOrigin": "Left"})]}
    bar_rotation = [52, 0, 0]  # pitched like the match camera, so the bar faces it squarely
    comps = [
        {"type": "RigidBody", "mass": 60, "freezeRotationX": True, "freezeRotationY": True,
         "freezeRotationZ": True},
        {"type": "CapsuleCollider", "radius": 0.32, "height": 1.8, "center": [0, CAPSULE_CENTRE, 0], "friction": 0.2},
        {"type": "Animator", "controller": "Character"},
        {"type": "Health", "maxHealth": tune["health"], "animator": "/", "enemyHealth": not is_player,
         "healthBar": "/HealthBar/Fill:Image"},
        {"type": "RagdolMaintainer", "hip": "/hip"},
        {"type": "FieldOfView", "viewRadius": tune["view"], "viewAngle": tune["angle"],
         # Enemies hunt the player only (a stray bomb can still hurt another enemy): a fair fight, not a brawl.
         "targetMask": [L_ENEMY] if is_player else [L_PLAYER], "obstacleMask": []},
    ]
    if is_player:
        comps += [
            {"type": "PolylineRenderer", "width": 0.08, "color": [1, 1, 1, 0.85]},
            {"type": "PlayerMovement", "movementSpeed": 5, "rotateSpeed": 720, "bombCooldownSpeed": 1,
             "myBomb": "/hip/spine/arm_upper_r/arm_lower_r/myBomb", "defaultThrowPos": "/defaultThrowPos", "h": BOMB_H, "gravity": BOMB_GRAVITY,
             "trajectoryResolution": 24, "knockbackTime": 1.5, "PlayerIndex": 1,
             "EnemyPower": 10, "HealthBar": "/HealthBar", "healthbarRotation": bar_rotation},
        ]
    else:
        comps += [
            {"type": "AIMovement", "enabled": False, "movementSpeed": tune["speed"], "rotateSpeed": 5,
             "detectPoint": "/DetectPoint", "platdormDetectRadius": 0.25, "platformLayerMask": [L_GROUND],
             "knockbackTime": 1.6, "PlayerIndex": tune["index"], "myBomb": "/hip/spine/arm_upper_r/arm_lower_r/myBomb",
             "bombCooldownSpeed": tune["cooldown"], "HealthBar": "/HealthBar", "healthbarRotation": bar_rotation},
            {"type": "OffScreenIndicator", "enabled": False, "arrowSprite": "IndicatorArrow",
             "color": tune["arrow"], "worldOffset": [0, 1.9, 0]},
        ]
    children = [skin(who, i) for i in range(5)]
    children.append(skeleton(hand_bomb))
    children.append(health_bar)
    if is_player:
        # Seeing no enemy, the player throws 6 m ahead of itself.
        children.append({"name": "defaultThrowPos", "position": [0, 0, 6]})
    else:
        # Farther ahead than an enemy walks between two probes (one a second).
        children.append({"name": "DetectPoint", "position": [0, 0, 3.0]})
    children.append({"name": "Shadow", "position": [0, 0.02, 0], "components": [
        {"type": "MeshRenderer", "mesh": "Cylinder", "size": [0.8, 0.01, 0.8], "materials": ["Shadow"],
         "castShadows": False}]})
    if is_player:
        # The colour each skin shows on its button of the character screen: the skin's body colour.
        comps.append({"type": "PlayerSkinsColor", "Skins": [hex_bytes(body) for body, _ in PALETTES[who]]})
    return {"name": who if is_player else "Enemy" + who, "tag": "Player" if is_player else "Enemy",
            "layer": L_PLAYER if is_player else L_ENEMY, "components": comps, "children": children}


def hex_bytes(colour):
    return [int(colour[k:k + 2], 16) for k in (1, 3, 5)] + [255]


# The bomb's arc values: the player's controller draws with the same, so the drawn arc is the flight.
BOMB_H = 3.0
BOMB_GRAVITY = -20.0

ENEMIES = {
    # Slow and tough, throws rarely.
    "Brute": {"health": 240, "view": 7, "angle": 80, "speed": 1.8, "cooldown": 4.5, "index": 2, "arrow": "#ff7043"},
    # Fast and frail, with a wide eye.
    "Runner": {"health": 140, "view": 8, "angle": 100, "speed": 2.4, "cooldown": 4.0, "index": 3, "arrow": "#1de9b6"},
    # Average walker that bombs often.
    "Bomber": {"health": 180, "view": 8, "angle": 80, "speed": 2.1, "cooldown": 3.2, "index": 4, "arrow": "#ff1744"},
    # Sees far in a narrow cone.
    "Sniper": {"health": 160, "view": 13, "angle": 50, "speed": 2.1, "cooldown": 3.8, "index": 5, "arrow": "#ffeb3b"},
    # Quick on its feet and quick to throw, but it only sees what is close.
    "Ninja": {"health": 130, "view": 6, "angle": 90, "speed": 2.6, "cooldown": 3.0, "index": 6, "arrow": "#b388ff"},
}


def templates():
    write("templates/Player.json", character("Player", True, {"health": 100, "view": 14, "angle": 360}))
    for who in HEROES:
        hero = character(who, True, {"health": 100, "view": 14, "angle": 360})
        hero["name"] = "Player" + who
        write(f"templates/Player{who}.json", hero)
    for who, tune in ENEMIES.items():
        write(f"templates/Enemy{who}.json", character(who, False, tune))
    write("templates/Bomb.json", {"name": "Bomb", "tag": "Bomb", "layer": L_BOMB, "components": [
        {"type": "RigidBody", "mass": 1, "useGravity": True, "continuousCollision": True},
        {"type": "SphereCollider", "radius": 0.18},
        {"type": "MeshRenderer", "mesh": "Sphere", "size": [0.36, 0.36, 0.36], "materials": ["Bomb"]},
        {"type": "Bomb", "ball": "/", "h": BOMB_H, "gravity": BOMB_GRAVITY, "lifeTime": 2.5, "yForce": 2,
         "PlayerexplosionRadius": 2.6, "EnemyexplosionRadius": 2.4, "explosionForce": 8}],
        "children": [{"name": "Fuse", "position": [0, 0.2, 0], "components": [
            {"type": "MeshRenderer", "mesh": "Cylinder", "size": [0.05, 0.12, 0.05], "materials": ["Glow"]}]}]})
    # The pooled effects give themselves back to the pool when they have played out (PooledEffect).
    write("templates/PlayerBombVfx.json", {"name": "PlayerBombVfx", "components": [
        {"type": "ParticleEffect", "duration": 1, "loop": False, "playOnEnable": True,
         "bursts": [{"time": 0, "count": 40}], "maxParticles": 80, "lifetime": 0.7, "speed": 7,
         "direction": [0, 1, 0], "spread": 180, "startSize": 0.5, "endSizeFactor": 0.1,
         "startColor": "#ffd54f", "endColor": "#ff3d0000", "gravity": -4, "cameraShake": True,
         "shakeAmplitude": 0.25, "shakeDuration": 0.3}, {"type": "PooledEffect"}],
        "children": [{"name": "Smoke", "components": [
            {"type": "ParticleEffect", "duration": 1.2, "playOnEnable": True, "bursts": [{"time": 0, "count": 16}],
             "lifetime": 1.2, "speed": 2, "spread": 180, "startSize": 0.8, "endSizeFactor": 1.6,
             "startColor": "#555555c0", "endColor": "#33333300", "gravity": 0.5}]}]})
    write("templates/LargeExplosive.json", {"name": "LargeExplosive", "components": [
        {"type": "ParticleEffect", "duration": 1.5, "playOnEnable": True, "bursts": [{"time": 0, "count": 70}],
         "maxParticles": 120, "lifetime": 1.0, "speed": 10, "direction": [0, 1, 0], "spread": 180,
         "startSize": 0.9, "endSizeFactor": 0.2, "startColor": "#ffab40", "endColor": "#d5000000", "gravity": -6,
         "cameraShake": True, "shakeAmplitude": 0.4, "shakeDuration": 0.45}, {"type": "PooledEffect"}]})
    # Bombs burst on a falling rock and push it ("Impact"); it bursts itself on a character or the ground.
    write("templates/Asteroid.json", {"name": "Asteroid", "tag": "Impact", "layer": L_PROPS, "components": [
        {"type": "RigidBody", "mass": 20, "continuousCollision": True},
        {"type": "SphereCollider", "radius": 0.6},
        {"type": "MeshRenderer", "mesh": "Sphere", "size": [1.2, 1.1, 1.2], "segments": 7,
         "materials": ["AsteroidRock"]},
        {"type": "Puncher", "asteroid": True, "Damagable": True, "punch": "Punch", "yForce": 2,
         "explosionForce": 7}]})
    write("templates/Barrel.json", {"name": "Barrel", "tag": "Barel", "layer": L_PROPS, "components": [
        {"type": "RigidBody", "mass": 15},
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.1},
        {"type": "MeshRenderer", "mesh": "Cylinder", "size": [0.8, 1.1, 0.8], "materials": ["BarrelRed", "Dirt"]},
        {"type": "Barrel", "explosionForce": 9, "yForce": 4}]})


# ---- clips and the animator -----------------------------------------------------------------------------------
def track(bone, rot=None, pos=None):
    t = {"bone": bone}
    if rot:
        t["rotation"] = rot
    if pos:
        t["position"] = pos
    return t


def clips():
    write("clips/CharacterIdle.json", {"length": 1.6, "loop": True, "tracks": [
        track("hip", pos=[[0, 0, HIP_HEIGHT, 0], [0.8, 0, HIP_HEIGHT - 0.02, 0], [1.6, 0, HIP_HEIGHT, 0]]),
        track("spine", rot=[[0, 0, 0, 0], [0.8, 3, 0, 0], [1.6, 0, 0, 0]]),
        track("arm_upper_l", rot=[[0, 0, 0, 8], [0.8, 0, 0, 12], [1.6, 0, 0, 8]]),
        track("arm_upper_r", rot=[[0, 0, 0, -8], [0.8, 0, 0, -12], [1.6, 0, 0, -8]]),
    ]})
    s = 40
    write("clips/CharacterRun.json", {"length": 0.6, "loop": True, "tracks": [
        track("hip", pos=[[0, 0, HIP_HEIGHT, 0], [0.15, 0, HIP_HEIGHT + 0.04, 0], [0.3, 0, HIP_HEIGHT, 0],
                          [0.45, 0, HIP_HEIGHT + 0.04, 0], [0.6, 0, HIP_HEIGHT, 0]]),
        track("spine", rot=[[0, 12, 0, 0], [0.6, 12, 0, 0]]),
        track("leg_upper_l", rot=[[0, -s, 0, 0], [0.3, s, 0, 0], [0.6, -s, 0, 0]]),
        track("leg_upper_r", rot=[[0, s, 0, 0], [0.3, -s, 0, 0], [0.6, s, 0, 0]]),
        track("leg_lower_l", rot=[[0, 10, 0, 0], [0.15, 60, 0, 0], [0.3, 10, 0, 0], [0.6, 10, 0, 0]]),
        track("leg_lower_r", rot=[[0, 10, 0, 0], [0.3, 10, 0, 0], [0.45, 60, 0, 0], [0.6, 10, 0, 0]]),
        track("arm_upper_l", rot=[[0, s, 0, 10], [0.3, -s, 0, 10], [0.6, s, 0, 10]]),
        track("arm_upper_r", rot=[[0, -s, 0, -10], [0.3, s, 0, -10], [0.6, -s, 0, -10]]),
        track("arm_lower_l", rot=[[0, -40, 0, 0], [0.6, -40, 0, 0]]),
        track("arm_lower_r", rot=[[0, -40, 0, 0], [0.6, -40, 0, 0]]),
    ]})
    write("clips/CharacterThrow.json", {"length": 0.6, "loop": False, "tracks": [
        track("spine", rot=[[0, 0, 0, 0], [0.2, -10, 20, 0], [0.35, 15, -15, 0], [0.6, 0, 0, 0]]),
        track("arm_upper_r", rot=[[0, 0, 0, 0], [0.2, -160, 0, 0], [0.35, -60, 0, 0], [0.6, 0, 0, 0]]),
        track("arm_lower_r", rot=[[0, 0, 0, 0], [0.2, -60, 0, 0], [0.35, 0, 0, 0], [0.6, 0, 0, 0]]),
    ]})
    write("clips/CharacterHit.json", {"length": 0.4, "loop": False, "tracks": [
        track("spine", rot=[[0, 0, 0, 0], [0.1, -25, 0, 0], [0.4, 0, 0, 0]]),
        track("head", rot=[[0, 0, 0, 0], [0.1, -20, 0, 0], [0.4, 0, 0, 0]]),
    ]})
    write("clips/CharacterWin.json", {"length": 0.8, "loop": True, "tracks": [
        track("hip", pos=[[0, 0, HIP_HEIGHT, 0], [0.4, 0, HIP_HEIGHT + 0.2, 0], [0.8, 0, HIP_HEIGHT, 0]]),
        track("arm_upper_l", rot=[[0, 0, 0, 150], [0.4, 0, 0, 170], [0.8, 0, 0, 150]]),
        track("arm_upper_r", rot=[[0, 0, 0, -150], [0.4, 0, 0, -170], [0.8, 0, 0, -150]]),
        track("leg_lower_l", rot=[[0, 0, 0, 0], [0.4, 30, 0, 0], [0.8, 0, 0, 0]]),
        track("leg_lower_r", rot=[[0, 0, 0, 0], [0.4, 30, 0, 0], [0.8, 0, 0, 0]]),
    ]})
    write("animators/Character.json", {
        "parameters": [{"name": "Run", "type": "bool"}, {"name": "Throw", "type": "bool"},
                       {"name": "TakeDamage", "type": "trigger"}],
        "layers": [
            {"name": "Base", "default": "idle", "states": [
                {"name": "idle", "clip": "CharacterIdle"}, {"name": "run", "clip": "CharacterRun"},
                {"name": "hit", "clip": "CharacterHit"}, {"name": "win", "clip": "CharacterWin"}],
             "transitions": [
                 {"from": "idle", "to": "run", "when": [{"parameter": "Run", "is": True}], "duration": 0.12},
                 {"from": "run", "to": "idle", "when": [{"parameter": "Run", "is": False}], "duration": 0.15},
                 {"from": "*", "to": "hit", "when": [{"parameter": "TakeDamage"}], "duration": 0.05,
                  "canRestart": True},
                 {"from": "hit", "to": "idle", "exitTime": 1, "duration": 0.2}]},
            {"name": "UpperBody", "weight": 0, "mask": ["spine"], "default": "empty",
             "states": [{"name": "empty"}, {"name": "throw", "clip": "CharacterThrow"}],
             "transitions": [
                 {"from": "empty", "to": "throw", "when": [{"parameter": "Throw", "is": True}], "duration": 0.08},
                 {"from": "throw", "to": "empty", "when": [{"parameter": "Throw", "is": False}], "duration": 0.2}]}]})


def materials():
    for name, m in MATERIALS.items():
        write(f"materials/{name}.json", m)


if __name__ == "__main__":
    import sys
    if len(sys.argv) > 1:  # another folder (the content check writes to a temporary one)
        ROOT = sys.argv[1]
    import gen_scenes  # noqa: E402  (the levels, in their own file)
    gen_scenes.level_pictures.CONTENT = ROOT  # pictures are drawn from the scenes just written
    materials()
    templates()
    clips()
    write("physics.json", {"ignore": [[L_BONES, L_PLAYER], [L_BONES, L_ENEMY]]})
    gen_scenes.main(write)
    gen_scenes.gen_training.main(write, character)
