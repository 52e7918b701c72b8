"""Level pictures for the level window: a top-down view of a level drawn from the level's own scene, as a sprite
recipe (content/sprites/README.md) in the level's colours.

Every mesh of the scene (those of placed templates and of tile rows included, characters excepted) is drawn
from above as its footprint, its side colour
a little below its top colour so the floor reads as standing blocks over the level's sky; the lowest pieces
first. The spawn points show where the enemies stand and the player's mark where the player starts.
"""
import json
import math
import os
import re

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
SIZE = (512, 384)  # pixels: the window shows it at 4:3
MARGIN = 28        # pixels kept clear around the level
DEPTH = 6          # pixels the side colour shows below a top
UI_LAYER = 5


def material_colour(name, cache={}):
    if name not in cache:
        with open(os.path.join(CONTENT, "materials", name + ".json")) as f:
            cache[name] = json.load(f).get("color", "#9e9e9e")
    return cache[name]


def _yaw_point(x, z, yaw_deg):
    a = math.radians(yaw_deg)
    return x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a)


CHARACTER_TYPES = {"PlayerMovement", "AIMovement", "PlayerTraining"}


def template(name, cache={}):
    """A template's root node, or None for a character (drawn as a mark instead) or a missing file."""
    if name not in cache:
        path = os.path.join(CONTENT, "templates", name + ".json")
        root = None
        if os.path.exists(path):
            with open(path) as f:
                root = json.load(f)
            if any(c.get("type") in CHARACTER_TYPES for c in root.get("components", [])):
                root = None
        cache[name] = root
    return cache[name]


def _walk(nodes, origin=(0.0, 0.0, 0.0), yaw=0.0):
    """Every object with its world position and heading (rotations about y only). A template instance stands
    for its template's objects; a tile row builder for the row of tiles it lays out at y = 0."""
    for node in nodes:
        # The screens under the canvas, the UI and what is hidden at the start are not the level.
        if node.get("name") == "Canvas" or not node.get("active", True) or node.get("layer") == UI_LAYER:
            continue
        px, py, pz = (node.get("position") or [0, 0, 0])
        dx, dz = _yaw_point(px, pz, yaw)
        pos = (origin[0] + dx, origin[1] + py, origin[2] + dz)
        heading = yaw + (node.get("rotation") or [0, 0, 0])[1]
        if "template" in node:
            root = template(node["template"])
            if root is not None:
                yield from _walk([dict(root, position=[0, 0, 0], rotation=[0, 0, 0])], pos, heading)
            yield from _walk(node.get("children", []), pos, heading)
            continue
        yield node, pos, heading
        for comp in node.get("components", []):
            tile = template(comp.get("Tile", "")) if comp.get("type") == "NewBehaviourScript" else None
            if tile is not None:
                for k in range(max(0, int(comp.get("Line1", 0)))):
                    at = (pos[0] + k * float(comp.get("spacing", 0)), 0.0, pos[2])
                    yield from _walk([dict(tile, position=[0, 0, 0])], at, heading)
        yield from _walk(node.get("children", []), pos, heading)


def _footprint(mesh, size, pos, heading):
    """The outline of a mesh seen from above, in world x-z."""
    sx, _, sz = size
    if mesh == "HexPrism":
        corners = [(0.5 * sx * math.cos(math.radians(30 + 60 * i)), 0.5 * sz * math.sin(math.radians(30 + 60 * i)))
                   for i in range(6)]
    elif mesh in ("Cylinder", "Sphere", "Capsule", "Cone"):
        corners = [(0.5 * sx * math.cos(2 * math.pi * i / 16), 0.5 * sz * math.sin(2 * math.pi * i / 16))
                   for i in range(16)]
    else:  # boxes and planes
        corners = [(-sx / 2, -sz / 2), (sx / 2, -sz / 2), (sx / 2, sz / 2), (-sx / 2, sz / 2)]
    out = []
    for cx, cz in corners:
        rx, rz = _yaw_point(cx, cz, heading)
        out.append((pos[0] + rx, pos[2] + rz))
    return out


def picture(scene):
    """The sprite recipe of the level `scene` (a scene's JSON as a dict)."""
    objects = scene["objects"]
    sky = "#3a6fd8"
    pieces, enemies, player = [], [], None
    for node, pos, heading in _walk(objects):
        for comp in node.get("components", []):
            if comp.get("type") == "RenderSettings":
                sky = comp.get("skyTopColor", sky)
            if comp.get("type") == "MeshRenderer":
                size = comp.get("size", [1, 1, 1])
                mats = comp.get("materials") or []
                top = material_colour(mats[1] if len(mats) > 1 else mats[0]) if mats else "#9e9e9e"
                side = material_colour(mats[0]) if mats else "#6e6e6e"
                pieces.append((pos[1] + size[1] / 2, _footprint(comp.get("mesh", "Box"), size, pos, heading),
                               top, side))
        if re.fullmatch(r"SpawnPoint\d+", node.get("name", "")):
            enemies.append((pos[0], pos[2]))
    for node in objects:
        if node.get("template") == "Player":
            p = node.get("position", [0, 0, 0])
            player = (p[0], p[2])

    points = [pt for _, outline, _, _ in pieces for pt in outline] + enemies + ([player] if player else [])
    if not points:
        points = [(-1, -1), (1, 1)]
    min_x, max_x = min(p[0] for p in points), max(p[0] for p in points)
    min_z, max_z = min(p[1] for p in points), max(p[1] for p in points)
    scale = min((SIZE[0] - 2 * MARGIN) / max(max_x - min_x, 1e-3), (SIZE[1] - 2 * MARGIN - DEPTH) /
                max(max_z - min_z, 1e-3))
    ox = SIZE[0] / 2 - scale * (min_x + max_x) / 2
    oy = (SIZE[1] + DEPTH) / 2 - scale * (min_z + max_z) / 2

    def px(x, z, down=0.0):
        return [round(ox + scale * x, 1), round(oy + scale * z - down, 1)]

    layers = [{"shape": "roundedRect", "min": [0, 0], "max": list(SIZE), "radius": 24, "color": sky}]
    for _, outline, top, side in sorted(pieces, key=lambda p: p[0]):
        layers.append({"shape": "polygon", "points": [px(x, z, DEPTH) for x, z in outline], "color": side})
        layers.append({"shape": "polygon", "points": [px(x, z) for x, z in outline], "color": top})
    mark = max(7.0, 0.45 * scale)
    for x, z in enemies:
        layers.append({"shape": "circle", "center": px(x, z), "radius": round(mark + 3, 1), "color": "#1b1b1b"})
        layers.append({"shape": "circle", "center": px(x, z), "radius": round(mark, 1), "color": "#e74c3c"})
    if player:
        layers.append({"shape": "circle", "center": px(*player), "radius": round(mark + 3, 1), "color": "#ffffff"})
        layers.append({"shape": "circle", "center": px(*player), "radius": round(mark, 1), "color": "#2f80ed"})
    return {"size": list(SIZE), "layers": layers}
