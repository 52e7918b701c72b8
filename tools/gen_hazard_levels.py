"""The six hazard levels after "Hexagon" and "Platforms", in rising difficulty as the bot measures it (its wins
over 20 seeds): a road crossing (cars), a meteor field (asteroids from the sky), a long bridge laid by the tile
row builder (with gloves and meteors), a barrel yard (standing barrels and barrels dropped onto the player), a
glove gauntlet (punching gloves along a narrow strip), and a finale that mixes them. Each has its own floor, colours and sky, and the menu overlay, HUD, end
panel and managers every level shares (gen_scenes.common).

Also the hazards' templates (glove trap, cars, bridge tile), their materials and the danger sign.
"""

import math

L_GROUND, L_PROPS = 6, 12
NAMES = ["Traffic", "Meteors", "Bridge", "Barrels", "Gloves", "Mayhem"]

MATERIALS = {
    # Meteors: scorched basalt under a dusk of embers.
    "Basalt": {"color": "#5a4a46", "rimColor": [1, 0.6, 0.4, 0.12]},
    "BasaltSide": {"color": "#2e2523"},
    "Ember": {"color": "#ff7a3d", "emissive": [0.5, 0.16, 0.04, 1]},
    # Barrels: a sandy yard with plank walkways.
    "Sand": {"color": "#e2c48f"},
    "SandSide": {"color": "#a47b4b"},
    "Plank": {"color": "#a0703f"},
    # Gloves: candy lanes over a violet void.
    "Candy": {"color": "#f48fb1", "rimColor": [1, 1, 1, 0.2]},
    "CandySide": {"color": "#8e3b5a"},
    "Mint": {"color": "#80cbc4"},
    # Traffic: asphalt roads across a park.
    "Asphalt": {"color": "#44464d"},
    "LaneMark": {"color": "#f5f5f5", "emissive": [0.15, 0.15, 0.15, 1], "shadowCaster": False},
    # Bridge: ice floes and snow.
    "Snow": {"color": "#f2f7fb", "rimColor": [0.6, 0.8, 1, 0.2]},
    "IceSide": {"color": "#7fa8c9"},
    "Ice": {"color": "#bfe3ff", "rimColor": [1, 1, 1, 0.3]},
    # Mayhem: obsidian over lava at night.
    "Obsidian": {"color": "#3a3548", "rimColor": [1, 0.3, 0.2, 0.15]},
    "ObsidianSide": {"color": "#1c1926"},
    "Lava": {"color": "#ff5a1f", "emissive": [0.9, 0.25, 0.05, 1], "shadowCaster": False},
    # Hazards.
    "DangerGlow": {"color": "#ff3b1fb0", "emissive": [0.8, 0.12, 0.05, 1], "shadowCaster": False},
    "GloveRed": {"color": "#e53935", "rimColor": [1, 1, 1, 0.3]},
    "SpringSteel": {"color": "#cfd8dc"},
    "TrapBody": {"color": "#455a64"},
    "Tyre": {"color": "#212121"},
    "CarGlass": {"color": "#90caf9", "rimColor": [1, 1, 1, 0.4]},
    "Headlight": {"color": "#fff59d", "emissive": [0.7, 0.7, 0.4, 1]},
    "CarRed": {"color": "#d32f2f", "rimColor": [1, 1, 1, 0.25]},
    "CarYellow": {"color": "#fbc02d", "rimColor": [1, 1, 1, 0.25]},
    "CarBlue": {"color": "#1e88e5", "rimColor": [1, 1, 1, 0.25]},
    "CarGreen": {"color": "#43a047", "rimColor": [1, 1, 1, 0.25]},
}

SKIES = {
    "Meteors": {"skyTopColor": "#26163a", "skyHorizonColor": "#d9734a", "skyBottomColor": "#120b1a",
                "ambientColor": "#7a5f6a"},
    "Barrels": {"skyTopColor": "#3f8fd6", "skyHorizonColor": "#ffe2ad", "skyBottomColor": "#6b4a2a",
                "ambientColor": "#8a7a66"},
    "Gloves": {"skyTopColor": "#5b4bc4", "skyHorizonColor": "#ffc4dd", "skyBottomColor": "#2a1747",
               "ambientColor": "#7c6c99"},
    "Traffic": {"skyTopColor": "#2f7be0", "skyHorizonColor": "#c8ecff", "skyBottomColor": "#3b6f9e",
                "ambientColor": "#6f8099"},
    "Bridge": {"skyTopColor": "#7fb8f0", "skyHorizonColor": "#f2f8ff", "skyBottomColor": "#27405e",
               "ambientColor": "#8ea3bd"},
    "Mayhem": {"skyTopColor": "#0e0b18", "skyHorizonColor": "#7a2a33", "skyBottomColor": "#2a0c08",
               "ambientColor": "#5a4a5e"},
}

# ---- templates ----------------------------------------------------------------------------------------------------
GLOVE_REACH = 2.6  # m from the trap's face to the glove's centre at the end of a punch


def glove_trap():
    """Punches along its own +z: the glove rests 0.6 m in front of the housing and shoots out to GLOVE_REACH.
    The spring runs from the housing's face (its z scale is its length in metres) to the glove."""
    return {"name": "GloveTrap", "components": [
        # Off until the match starts: the level's MatchHazards switches it on and off with the match.
        {"type": "BoxingGloveAnim", "enabled": False, "glove": "/Glove", "spring": "/Spring", "backPosition": "/Back",
         "punchPosition": "/Front", "chargeTime": 1.8, "punchTime": 0.25, "waitTime": 1.1}],
        "children": [
            {"name": "Housing", "layer": L_PROPS, "position": [0, 0, -0.35], "components": [
                {"type": "MeshRenderer", "mesh": "Box", "size": [1.0, 1.0, 0.7], "materials": ["TrapBody"]},
                {"type": "BoxCollider", "size": [1.0, 1.0, 0.7]}]},
            {"name": "Back", "position": [0, 0, 0.6]},
            {"name": "Front", "position": [0, 0, GLOVE_REACH]},
            {"name": "Spring", "scale": [1, 1, GLOVE_REACH - 0.3], "children": [
                {"name": "Coil", "position": [0, 0, 0.5], "rotation": [90, 0, 0], "components": [
                    {"type": "MeshRenderer", "mesh": "Cylinder", "size": [0.22, 1.0, 0.22], "segments": 8,
                     "materials": ["SpringSteel"]}]}]},
            {"name": "Glove", "layer": L_PROPS, "position": [0, 0, 0.6], "components": [
                {"type": "RigidBody", "isKinematic": True},
                # Frictionless: a glove pulling back slides past whoever leans on it instead of dragging them.
                {"type": "BoxCollider", "size": [0.7, 0.7, 0.6], "friction": 0},
                {"type": "MeshRenderer", "mesh": "Sphere", "size": [0.75, 0.7, 0.65], "materials": ["GloveRed"]},
                {"type": "Puncher", "punch": "Punch", "yForce": 1.2, "explosionForce": 7}],
             "children": [
                 {"name": "Thumb", "position": [0.3, 0.1, 0.05], "components": [
                     {"type": "MeshRenderer", "mesh": "Sphere", "size": [0.22, 0.3, 0.3], "materials": ["GloveRed"]}]},
                 {"name": "Cuff", "position": [0, 0, -0.32], "rotation": [90, 0, 0], "components": [
                     {"type": "MeshRenderer", "mesh": "Cylinder", "size": [0.5, 0.12, 0.5],
                      "materials": ["SpringSteel"]}]}]}]}


def car(paint):
    """A kinematic car, 1.8 m wide and 3.4 m long, its root at road level: it shoves what it meets and its
    bumper hits like an armed glove (knocked down and flung)."""
    def wheel(x, z):
        return {"name": f"Wheel{'L' if x < 0 else 'R'}{'F' if z > 0 else 'B'}", "position": [x, 0.35, z],
                "rotation": [0, 0, 90], "components": [
                    {"type": "MeshRenderer", "mesh": "Cylinder", "size": [0.7, 0.3, 0.7], "segments": 10,
                     "materials": ["Tyre"]}]}
    return {"name": "Car", "layer": L_PROPS, "components": [
        {"type": "RigidBody", "isKinematic": True},
        {"type": "Puncher", "Damagable": True, "punch": "Punch", "yForce": 0.8, "explosionForce": 9}],
        "children": [
            {"name": "Body", "layer": L_PROPS, "position": [0, 0.75, 0], "components": [
                {"type": "BoxCollider", "size": [1.8, 0.9, 3.4]},
                {"type": "MeshRenderer", "mesh": "Box", "size": [1.8, 0.7, 3.4], "materials": [paint]}]},
            {"name": "Cabin", "position": [0, 1.35, -0.2], "components": [
                {"type": "MeshRenderer", "mesh": "Box", "size": [1.5, 0.55, 1.8], "materials": ["CarGlass", paint]}]},
            {"name": "LightL", "position": [-0.55, 0.8, 1.71], "components": [
                {"type": "MeshRenderer", "mesh": "Box", "size": [0.35, 0.18, 0.04], "materials": ["Headlight"]}]},
            {"name": "LightR", "position": [0.55, 0.8, 1.71], "components": [
                {"type": "MeshRenderer", "mesh": "Box", "size": [0.35, 0.18, 0.04], "materials": ["Headlight"]}]},
            wheel(-0.9, 1.1), wheel(0.9, 1.1), wheel(-0.9, -1.1), wheel(0.9, -1.1)]}


def bridge_tile():
    """A plank of ice 1.5 m along the row and 2.6 m across, its walkable top at the row's height."""
    return {"name": "BridgeTile", "children": [
        {"name": "Plank", "tag": "Ground", "layer": L_GROUND, "position": [0, -0.25, 0], "components": [
            {"type": "MeshRenderer", "mesh": "Box", "size": [1.42, 0.5, 2.6], "materials": ["IceSide", "Ice"]},
            {"type": "BoxCollider", "size": [1.5, 0.5, 2.6]}]}]}


def templates(write):
    write("templates/GloveTrap.json", glove_trap())
    for paint in ("Red", "Yellow", "Blue", "Green"):
        write(f"templates/Car{paint}.json", car("Car" + paint))
    write("templates/BridgeTile.json", bridge_tile())


# ---- level pieces ---------------------------------------------------------------------------------------------------
def block(name, centre, top, size, top_mat, side_mat, depth=1.0):
    """Walkable ground: a box whose top lies at `top`, `size` wide in x and z."""
    return {"name": name, "tag": "Ground", "layer": L_GROUND, "position": [centre[0], top - depth / 2, centre[1]],
            "components": [
                {"type": "MeshRenderer", "mesh": "Box", "size": [size[0], depth, size[1]],
                 "materials": [side_mat, top_mat]},
                {"type": "BoxCollider", "size": [size[0], depth, size[1]]}]}


def decor(name, mesh, position, size, material, rotation=None):
    node = {"name": name, "position": list(position), "components": [
        {"type": "MeshRenderer", "mesh": mesh, "size": list(size), "materials": [material], "castShadows": False}]}
    if rotation:
        node["rotation"] = list(rotation)
    return node


def danger_sign(name):
    """Inactive at load: a glowing disc with the warning sprite lying on the ground, 2.4 m across."""
    return {"name": name, "active": False, "position": [0, 0.03, 0], "children": [
        decor("Glow", "Cylinder", [0, 0, 0], [2.4, 0.02, 2.4], "DangerGlow"),
        {"name": "Mark", "position": [0, 0.03, 0], "rotation": [90, 0, 0], "scale": [0.01, 0.01, 0.01],
         "components": [{"type": "Canvas", "renderMode": "WorldSpace", "referenceResolution": [180, 180]}],
         "children": [{"name": "Icon", "components": [
             {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             {"type": "Image", "sprite": "Danger", "raycastTarget": False}]}]}]}


def sky_drops(sign, asteroids, interval, warning, blink, height, rect=(0, 0, 0, 0), cap=5):
    c = {"type": "SpawnObjectsInAir", "dangerSignPrefab": "/" + sign, "detectionInterval": interval,
         "flickerInterval": blink, "flickerDuration": warning, "YSpawnPos": height, "spawnRandomly": asteroids}
    if asteroids:
        c.update({"minX": rect[0], "maxX": rect[1], "minZ": rect[2], "maxZ": rect[3]})
    else:
        c["maxBarrels"] = cap
    return c


def trap(name, x, z, yaw, y=0.6):
    """A glove trap standing on the ground at (x, z), punching toward `yaw` degrees (0: +z)."""
    return {"template": "GloveTrap", "name": name, "position": [x, y, z], "rotation": [0, yaw, 0]}


def vehicle(name, paint, route, start, speed, y=0.0):
    """A car on the looping route of markers `route` (x, z), starting on waypoint `start` and facing the next,
    still until the match starts (the level's MatchHazards switches it on and off with the match)."""
    p, ahead = route[start], route[(start + 1) % len(route)]
    yaw = round(math.degrees(math.atan2(ahead[0] - p[0], ahead[1] - p[1])), 3)
    return {"template": "Car" + paint, "name": name, "position": [p[0], y, p[1]], "rotation": [0, yaw, 0],
            "components": [{"type": "CarMovement", "enabled": False, "speed": speed, "rotationSpeed": 6,
                            "isLooping": True,
                            "startAtCurrentIndex": True, "currentWaypointIndex": start,
                            "waypoints": [f"/Routes/{name}/P{i}" for i in range(len(route))]}]}


def routes(cars):
    """The markers of every car's route, under /Routes/<car>."""
    return {"name": "Routes", "children": [
        {"name": name, "children": [{"name": f"P{i}", "position": [x, 0, z]} for i, (x, z) in enumerate(route)]}
        for name, route in cars]}


def standing_barrels(points):
    return [{"template": "Barrel", "name": "Barrel", "position": [x, 0.55, z]} for x, z in points]


def level(name, floor, player, spawns, waypoints, extra=(), sky_components=(), enemies=None):
    """A level: the shared objects, this floor, the hazard driver "/Hazards" (inactive until the match starts)
    carrying `sky_components`, and `extra` objects. The sky colours are the level's own; `enemies` narrows the
    templates the line-up draws from (one different template per spawn point, so at least as many)."""
    import gen_scenes as base  # imported here: gen_scenes imports this module
    objs = base.common(player, spawns, waypoints)
    for o in objs:
        if o.get("name") == "Sun":
            for c in o["components"]:
                if c["type"] == "RenderSettings":
                    c.update(SKIES[name])
        if o.get("name") == "Managers":
            for m in o["children"]:
                for c in m.get("components", []):
                    if c["type"] == "GameManager":
                        c["levelScript"] = "/Hazards"
                    if c["type"] == "EnemySpawner" and enemies:
                        c["enemies"] = list(enemies)
    objs.insert(0, {"name": "Floor", "children": floor})
    # The standing hazards (glove traps, cars) run only while the driver is active, as the sky drops do.
    standing = [f"/{o['name']}:BoxingGloveAnim" for o in extra if o.get("template") == "GloveTrap"]
    standing += [f"/{o['name']}:CarMovement" for o in extra
                 if any(c["type"] == "CarMovement" for c in o.get("components", []))]
    components = list(sky_components) + ([{"type": "MatchHazards", "hazards": standing}] if standing else [])
    driver = {"name": "Hazards", "active": False, "components": components}
    objs.insert(1, driver)
    # Before the canvas's siblings that look for them, after the floor: signs, traps, cars, decorations.
    for i, o in enumerate(extra):
        objs.insert(2 + i, o)
    return {"objects": objs}


# ---- the levels -------------------------------------------------------------------------------------------------------
def meteors():
    """One wide plateau of basalt with a raised ridge; two meteor showers fall in turn all over it."""
    floor = [block("Plateau", (0, 0), 0, (18, 16), "Basalt", "BasaltSide", 1.2),
             block("RidgeN", (0, 9.5), 0.2, (10, 3), "Basalt", "BasaltSide", 1.4),
             block("LedgeE", (10.5, -2), 0, (3, 8), "Basalt", "BasaltSide", 1.2),
             block("LedgeW", (-10.5, -2), 0, (3, 8), "Basalt", "BasaltSide", 1.2)]
    cracks = [decor(f"Crack{i}", "Box", (x, 0.01, z), (w, 0.01, 0.25), "Ember", (0, yaw, 0))
              for i, (x, z, w, yaw) in enumerate([(-5, 3, 4, 30), (4, -4, 5, -20), (6, 5, 3, 70), (-6, -6, 4, 110)])]
    spawns = [(-6, 0, 6, 180), (6, 0, 6, 180), (-7, 0, -4, 90), (7, 0, -4, -90)]
    waypoints = [(-6, 0, 5), (0, 0, 6), (6, 0, 5), (7, 0, 0), (6, 0, -5), (0, 0, -6), (-6, 0, -5), (-7, 0, 0),
                 (0, 0, 0), (-3, 0, 2), (3, 0, -2)]
    rect = (-7.5, 7.5, -6.5, 6.5)
    return level("Meteors", floor, (0, 0, -5), spawns, waypoints,
                 extra=[danger_sign("SignA"), danger_sign("SignB")] + cracks,
                 sky_components=[sky_drops("SignA", True, 1.3, 1.2, 0.2, 14, rect),
                                 sky_drops("SignB", True, 1.7, 1.2, 0.2, 14, rect)],
                 enemies=["EnemyRunner", "EnemyBomber", "EnemySniper", "EnemyNinja"])


def barrels():
    """A sandy yard of three pads joined by plank walkways, barrels standing about, and more barrels dropped
    onto the player."""
    floor = [block("Yard", (0, 0), 0, (14, 12), "Sand", "SandSide"),
             block("PadE", (12, 2), 0, (6, 8), "Sand", "SandSide"),
             block("PadW", (-12, 2), 0, (6, 8), "Sand", "SandSide"),
             block("WalkE", (7.8, 2), 0, (2.6, 3), "Plank", "SandSide"),
             block("WalkW", (-7.8, 2), 0, (2.6, 3), "Plank", "SandSide")]
    standing = [(-4, 3), (4, 3), (0, -1), (-3, -4), (3, -4), (12, 4), (-12, 0)]
    spawns = [(-4, 0, 5, 180), (4, 0, 5, 180), (12, 0, 0, -90), (-12, 0, 4, 90)]
    waypoints = [(-5, 0, 4.5), (0, 0, 4), (5, 0, 4.5), (5.5, 0, 0), (0, 0, -3), (-5.5, 0, 0), (12, 0, 2),
                 (-12, 0, 2), (8, 0, 2), (-8, 0, 2)]
    return level("Barrels", floor, (0, 0, -4.5), spawns, waypoints,
                 extra=[danger_sign("Sign")] + standing_barrels(standing),
                 sky_components=[sky_drops("Sign", False, 2.4, 1.5, 0.25, 9, cap=len(standing) + 6)])


def gloves():
    """A long candy gauntlet 9 m wide: gloves along both edges punch in across it, so the safe way is a narrow
    strip down the middle, and the enemies wait along it."""
    floor = [block("Gauntlet", (0, 0), 0, (9, 28), "Candy", "CandySide"),
             block("StartPad", (0, -15.5), 0, (5, 3), "Mint", "CandySide"),
             block("EndPad", (0, 15.5), 0, (5, 3), "Mint", "CandySide")]
    stripes = [decor(f"Stripe{i}", "Box", (0, 0.01, z), (1.6, 0.01, 2.2), "Mint") for i, z in
               enumerate(range(-12, 13, 4))]
    traps = [trap(f"GloveW{i}", -5.3, z, 90) for i, z in enumerate((-10, -4, 2, 8))]
    traps += [trap(f"GloveE{i}", 5.3, z, -90) for i, z in enumerate((-7, -1, 5, 11))]
    spawns = [(-2, 0, 12, 180), (2, 0, 12, 180), (-2, 0, 4, 180), (2, 0, -1, 180), (0, 0, 8, 180)]
    waypoints = [(-2.5, 0, 12), (2.5, 0, 12), (0, 0, 9), (-2.5, 0, 5), (2.5, 0, 5), (0, 0, 1), (-2.5, 0, -3),
                 (2.5, 0, -3), (0, 0, -7), (0, 0, 14)]
    return level("Gloves", floor, (0, 0, -12), spawns, waypoints, extra=traps + stripes)


def traffic():
    """A park crossed by two roads: cars drive loops along the east-west road and up and down the north-south
    one, so every walk across the middle has to wait for a gap."""
    floor = [block("Park", (0, 0), 0, (24, 20), "Grass", "Dirt"),
             decor("RoadEW", "Box", (0, 0.005, 0), (24, 0.01, 5), "Asphalt"),
             decor("RoadNS", "Box", (0, 0.006, 0), (5, 0.01, 20), "Asphalt")]
    marks = [decor(f"MarkEW{i}", "Box", (x, 0.012, 0), (1.2, 0.01, 0.15), "LaneMark") for i, x in
             enumerate(range(-12, 13, 3)) if abs(x) > 3]
    marks += [decor(f"MarkNS{i}", "Box", (0, 0.013, z), (0.15, 0.01, 1.2), "LaneMark") for i, z in
              enumerate(range(-10, 11, 3)) if abs(z) > 3]
    loop_ew = [(-10, -1.2), (10, -1.2), (10, 1.2), (-10, 1.2)]
    loop_ns = [(1.2, -8), (1.2, 8), (-1.2, 8), (-1.2, -8)]
    cars = [("CarA", "Red", loop_ew, 0, 8.5), ("CarC", "Blue", loop_ns, 1, 7.5)]
    spawns = [(-7, 0, 6, 180), (7, 0, 6, 180), (-7, 0, -5, 0), (7, 0, -5, 0), (4, 0, 7.5, 180)]
    waypoints = [(-7, 0, 5.5), (-4, 0, 7), (7, 0, 5.5), (4, 0, 7), (-7, 0, -5.5), (-4, 0, -7), (7, 0, -5.5),
                 (4, 0, -7), (0, 0, 8), (0, 0, -8)]
    return level("Traffic", floor, (-5, 0, -6.5), spawns, waypoints,
                 extra=[routes([(n, r) for n, _, r, _, _ in cars])] + marks +
                 [vehicle(n, paint, r, s, v) for n, paint, r, s, v in cars])


def bridge():
    """Two snowy floes joined by two long ice bridges that the tile row builder lays when the level starts,
    with a rest floe halfway: the enemies hold the far floe, gloves guard the bridges and meteors fall on the
    floes."""
    floor = [block("FloeW", (-12, 0), 0, (8, 14), "Snow", "IceSide", 1.4),
             block("FloeE", (13, 0), 0, (10, 16), "Snow", "IceSide", 1.4),
             block("FloeMid", (0, 0), 0, (4, 12), "Snow", "IceSide", 1.4)]
    # Each bridge: 11 planks of 1.5 m from the west floe's edge to the east one's, laid at height 0.
    builders = [{"name": f"Bridge{side}", "position": [-7.5, 0, z], "components": [
        {"type": "NewBehaviourScript", "Tile": "BridgeTile", "Line1": 11, "spacing": 1.5}]}
        for side, z in (("N", 4.5), ("S", -4.5))]
    traps = [trap("GloveN1", -5, 7.6, 180), trap("GloveN2", 5, 1.4, 0), trap("GloveN3", 0, 7.6, 180),
             trap("GloveS1", -5, -1.4, 180), trap("GloveS2", 5, -7.6, 0), trap("GloveS3", 0, -7.6, 0)]
    # The enemies keep to the far floe: every walk between two of its waypoints stays on the snow.
    spawns = [(12, 0, 5, -90), (12, 0, -5, -90), (15, 0, 0, -90), (10, 0, 1, -90), (16, 0, 6, -90)]
    waypoints = [(10, 0, 6), (10, 0, -6), (16, 0, 6), (16, 0, -6), (13, 0, 0), (9.5, 0, 2), (9.5, 0, -2),
                 (13, 0, 6.5), (13, 0, -6.5)]
    # Meteors fall on the player's side only, the home floe and the rest floe, never into the water: one that
    # missed the ground would only vanish unseen below.
    return level("Bridge", floor, (-12, 0, 0), spawns, waypoints,
                 extra=builders + traps + [danger_sign("SignW"), danger_sign("SignMid")],
                 sky_components=[sky_drops("SignW", True, 1.8, 1.2, 0.2, 14, (-15, -9, -6, 6)),
                                 sky_drops("SignMid", True, 1.4, 1.2, 0.2, 14, (-1.5, 1.5, -5.5, 5.5))])


def mayhem():
    """An obsidian island over lava: a car loops the ring road, gloves punch from the corners, barrels drop on
    the player and meteors on everyone."""
    floor = [block("Island", (0, 0), 0, (22, 20), "Obsidian", "ObsidianSide", 1.4),
             block("Spur", (0, 12.5), 0, (6, 5), "Obsidian", "ObsidianSide", 1.4),
             decor("LavaSea", "Box", (0, -5.5, 0), (90, 0.2, 90), "Lava"),
             decor("Ring", "Box", (0, 0.005, -7.5), (20, 0.01, 3), "Asphalt"),
             decor("RingE", "Box", (9.0, 0.006, 0), (3, 0.01, 16), "Asphalt"),
             decor("RingW", "Box", (-9.0, 0.006, 0), (3, 0.01, 16), "Asphalt"),
             decor("RingN", "Box", (0, 0.005, 7), (20, 0.01, 3), "Asphalt")]
    ring = [(-9, -7.5), (9, -7.5), (9, 7), (-9, 7)]
    cars = [("CarA", "Green", ring, 0, 8.0), ("CarB", "Red", ring, 2, 8.0)]
    traps = [trap("GloveNE", 10.9, 9.5, -135), trap("GloveNW", -10.9, 9.5, 135), trap("GloveSpur", 3.4, 13, -90),
             trap("GloveE", 11.9, 0, -90), trap("GloveW", -11.9, -2, 90)]
    standing = [(-4, 2), (4, 2), (0, -3)]
    spawns = [(-5, 0, 5, 180), (5, 0, 5, 180), (-6, 0, -3, 90), (6, 0, -3, -90), (-1.5, 0, 12.5, 180)]
    waypoints = [(-5, 0, 4), (0, 0, 5), (5, 0, 4), (5, 0, -3), (0, 0, 0), (-5, 0, -3), (-1, 0, 12),
                 (-6, 0, 1), (6, 0, 1)]
    rect = (-9, 9, -8, 8)
    return level("Mayhem", floor, (0, 0, -4), spawns, waypoints,
                 extra=[routes([(n, r) for n, _, r, _, _ in cars]), danger_sign("SignMeteor"),
                        danger_sign("SignBarrel")] + standing_barrels(standing) + traps +
                 [vehicle(n, paint, r, s, v) for n, paint, r, s, v in cars],
                 sky_components=[sky_drops("SignMeteor", True, 1.8, 1.3, 0.2, 14, rect),
                                 sky_drops("SignBarrel", False, 2.6, 1.5, 0.25, 9, cap=len(standing) + 3)])


LEVELS = {"Meteors": meteors, "Barrels": barrels, "Gloves": gloves, "Traffic": traffic, "Bridge": bridge,
          "Mayhem": mayhem}


def main(write):
    for name, m in MATERIALS.items():
        write(f"materials/{name}.json", m)
    templates(write)
    for name in NAMES:
        write(f"scenes/{name}.json", LEVELS[name]())
