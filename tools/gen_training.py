"""The training level: a fenced lawn where a newcomer walks with the stick until the bomb is handed out, then lets
go to throw it at the crates on the fixed throw spot, with a training dummy pacing behind them. Panels ask to
walk (with the sweeping hand) and to let go; the completion panel offers "Retry" and "Play"; a skip control and
the levels' pause (its button, panel and keys) are there from the start. Last in the build list, so every level
keeps its build index and its saved level index."""

NAME = "Training"
L_UI, L_GROUND, L_PROPS = 5, 6, 12
PLAYER_POS = (0, 0, -4)
THROW_SPOT = (0, 0, 4.5)  # every throw lands here: the crates stand on it
# The crates around the spot, all inside one blast (2.6 m), so a throw that lands burns them.
TARGETS = [(-1.1, 3.9), (1.1, 3.9), (0, 5.3)]
# The dummy paces behind the crates, close enough to be caught by a blast near the middle.
DUMMY_PATH = [(-3, 0, 6.4), (3, 0, 6.4)]
FLOOR_HALF = (7, 9)        # m, half the lawn's width (x) and depth (z), centred on FLOOR_CENTRE
FLOOR_CENTRE = (0, 1)
TRAINEE = "/Player:PlayerTraining"

MATERIALS = {
    "Crate": {"color": "#c8873e", "rimColor": [1, 1, 1, 0.12]},
    "Burnt": {"color": "#2a211c"},
    "Fence": {"color": "#f4efe6"},
    "Meadow": {"color": "#4c9a3f"},
}


def floor():
    cx, cz = FLOOR_CENTRE
    hx, hz = FLOOR_HALF
    # A meadow beyond the fence, for the eye only: the camera looks past the lawn's far edge.
    meadow = {"name": "Meadow", "position": [cx, -1.2, cz + 10], "components": [
        {"type": "MeshRenderer", "mesh": "Box", "size": [70, 0.4, 60], "materials": ["Meadow"],
         "castShadows": False}]}
    lawn = {"name": "Lawn", "tag": "Ground", "layer": L_GROUND, "position": [cx, -0.5, cz], "components": [
        {"type": "MeshRenderer", "mesh": "Box", "size": [2 * hx, 1, 2 * hz], "materials": ["Dirt", "Grass"]},
        {"type": "BoxCollider", "size": [2 * hx, 1, 2 * hz]}]}
    # A low fence on the rim: nobody walks or is flung off the lawn while learning.
    height, thick = 1.4, 0.3
    rails = [("FenceN", (cx, cz + hz), (2 * hx + thick, thick)), ("FenceS", (cx, cz - hz), (2 * hx + thick, thick)),
             ("FenceE", (cx + hx, cz), (thick, 2 * hz)), ("FenceW", (cx - hx, cz), (thick, 2 * hz))]
    fence = [{"name": n, "layer": L_PROPS, "position": [p[0], height / 2, p[1]], "components": [
        {"type": "MeshRenderer", "mesh": "Box", "size": [s[0], height, s[1]], "materials": ["Fence"]},
        {"type": "BoxCollider", "size": [s[0], height, s[1]]}]} for n, p, s in rails]
    return {"name": "Floor", "children": [lawn, meadow] + fence}


def target(i, x, z):
    path = f"/Targets/Crate{i}"
    smoke = {"name": "Smoke", "active": False, "position": [0, 0.5, 0], "components": [
        {"type": "ParticleEffect", "playOnEnable": True, "loop": True, "rateOverTime": 10, "lifetime": 1.6,
         "speed": 0.9, "direction": [0, 1, 0], "spread": 15, "emitterRadius": 0.3, "startSize": 0.35,
         "startColor": "#3b3330c0", "endColor": "#8a807a00"}]}
    return {"name": f"Crate{i}", "tag": "Impact", "layer": L_PROPS, "position": [x, 0.45, z], "components": [
        {"type": "MeshRenderer", "mesh": "Box", "size": [0.9, 0.9, 0.9], "materials": ["Crate"]},
        {"type": "BoxCollider", "size": [0.9, 0.9, 0.9]},
        {"type": "OffScreenIndicator", "arrowSprite": "IndicatorArrow", "color": "#ffb020", "worldOffset": [0, 1, 0]},
        {"type": "ObjectBehaviour", "ObjectToEnable": [path + "/Smoke"], "Mats": [path + ":MeshRenderer"],
         "burnMat": "Burnt", "Training": True}],
        "children": [smoke]}


def canvas():
    import gen_scenes as base  # imported here: gen_scenes imports this module
    label, image, rect, tap = base.label, base.image, base.rect, base.tap_button

    def panel(name, text, children=()):
        """The whole screen, with an instruction on a dark backing under the title, above the crates and the
        player the camera keeps in the middle."""
        node = {"name": name, "layer": L_UI, "active": False,
                "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])],
                "children": [image("Backing", "Panel", [700, 116], [0, -165], "#1b1f3bb0", (0.5, 1), (0.5, 1), [
                    label("Text", text, [660, 96], [0, 0], 60, "#ffffff")])] + list(children)}
        return node

    # Low on the screen, where the stick is used: the hand sweeps the way a thumb does.
    hand = image("Hand", "Hand", [170, 170], [0, 420], anchor=(0.5, 0), pivot=(0.5, 0.5),
                 extra=[{"type": "TrainingGuide", "handImage": "/Canvas/MoveCanvas/Hand:RectTransform",
                         "duration": 2, "scaleAmount": 1.2, "size": 160}])
    hand["components"][1]["raycastTarget"] = False
    move = panel("MoveCanvas", "walk with the stick", [hand])
    move["active"] = True  # the first thing a newcomer reads, from the first frame on
    aim = panel("AimCanvas", "let go to throw")
    joystick = base.joystick_node()
    title = label("Title", "TRAINING", [500, 80], [0, -55], 64, "#ffd23f", (0.5, 1), (0.5, 1))
    # Top right, small but a full control's height: leaves for the arena at any moment.
    skip = tap("Skip", "Skip", "Panel", [230, 110], [-40, -40], "#1b1f3bd0", TRAINEE, "SkipTraining",
               [label("SkipText", "Skip", [210, 90], [0, 0], 56, "#ffffff")], (1, 1), (1, 1))
    card = "TrainingComplete/Card/"
    # Play goes on under it: the dimmed backdrop and the card let every touch but the two buttons through.
    complete = image("TrainingComplete", None, [0, 0], [0, 0], "#00000080", children=[
        image("Card", "Panel", [820, 760], [0, 0], "#1b1f3b", children=[
            label("Title", "WELL DONE!", [760, 130], [0, 240], 104, "#ffd23f"),
            label("Subtitle", "you are ready for the arena", [760, 80], [0, 120], 52, "#ffffffd0"),
            tap("Play", card + "Play", "Panel", [600, 170], [0, -60], "#2ecc71", TRAINEE, "SkipTraining",
                [label("PlayText", "Play", [560, 150], [0, 0], 96)]),
            tap("Retry", card + "Retry", "Panel", [600, 130], [0, -250], "#2c3e50", TRAINEE, "Retry",
                [label("RetryText", "Retry", [560, 110], [0, 0], 64)])])])
    complete["components"][0] = rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])
    complete["components"][1]["raycastTarget"] = False
    complete["children"][0]["components"][1]["raycastTarget"] = False
    complete["active"] = False
    complete["scale"] = [0.3, 0.3, 1]  # the controller scales it to full size
    # Top left, across the title from the skip control: the controller hides it with the completion.
    pause = base.pause_button("PauseButton", (40, -40), (0, 1), (0, 1))
    # Escape on the completion panel does what it does on a level's end screen (nothing); Enter presses Play.
    return {"name": "Canvas", "layer": L_UI, "components": [
        {"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5, "expand": True},
        base.pause_menu([], "/Canvas/" + card + "Play:Button")],
        "children": [title, move, aim, joystick, skip, pause, complete, base.pause_panel()]}


def scene():
    import gen_scenes as base  # imported here: gen_scenes imports this module
    px, py, pz = PLAYER_POS
    sx, _, sz = THROW_SPOT
    trainee = {"template": "PlayerTrainee", "name": "Player", "position": list(PLAYER_POS), "set": {"": {
        "PlayerTraining": {"MoveCanvas": "/Canvas/MoveCanvas", "AimCanvas": "/Canvas/AimCanvas", "Aimer": "/Aimer",
                           "defaultThrowPos": "/ThrowSpot", "totalTarget": len(TARGETS),
                           "TrainingCompleteCanvas": "/Canvas/TrainingComplete",
                           "PauseButton": "/Canvas/PauseButton"}}}}
    # A training dummy: takes a fixed 30 a hit, needs no pooler, and never throws (it sees nobody it could bomb).
    # Its hands stay empty: the hand it would show a bomb in is an empty object.
    dummy = {"template": "EnemyBrute", "name": "Dummy", "position": list(DUMMY_PATH[0]), "rotation": [0, 90, 0],
             "set": {"": {"AIMovement": {"enabled": True, "TrainingAi": True, "myBomb": "/Dummy/EmptyHand"},
                          "OffScreenIndicator": {"enabled": True}, "Health": {"maxHealth": 150}},
                     "hip/spine/arm_upper_r/arm_lower_r/myBomb": {"active": False}},
             "children": [{"name": "EmptyHand"}]}
    objs = [
        {"name": "Sun", "rotation": [50, -30, 0], "components": [
            {"type": "DirectionalLight", "intensity": 1.1, "shadows": True, "shadowDistance": 40},
            {"type": "RenderSettings", "skyTopColor": "#4a86e8", "skyHorizonColor": "#bfe6ff",
             "skyBottomColor": "#2a4a3a", "ambientColor": "#6c7a99"}]},
        floor(),
        {"name": "MainCamera", "position": [px, 15, pz - 11], "components": [
            {"type": "CameraBrain", "blendTime": 0.8, "fieldOfView": 50}]},
        {"name": "FollowCam", "position": [px, 14, pz - 10], "rotation": [50, 0, 0], "components": [
            {"type": "VirtualCamera", "priority": 10, "follow": "/Player/hip", "fieldOfView": 50}]},
        {"name": "ThrowSpot", "position": [sx, 0, sz]},
        base.aimer_node([sx, 0.1, sz]),
        {"name": "Targets", "children": [target(i, x, z) for i, (x, z) in enumerate(TARGETS)]},
        {"name": "WayPoints", "children": [
            {"name": f"WayPoint{i}", "tag": "WayPoints", "position": list(p)} for i, p in enumerate(DUMMY_PATH)]},
        {"name": "Managers", "children": [
            base.sound_manager(),
            {"name": "ObjectPooler", "components": [{"type": "ObjectPooler", "poolItems": [
                {"prefabName": "Bomb", "prefab": "Bomb", "poolSize": 4},
                {"prefabName": "PlayerBombVfx", "prefab": "PlayerBombVfx", "poolSize": 4}]}]}]},
        # Both survive scene loads (root objects only): the first launch starts here, not on a level.
        {"name": "AdsInit", "components": [{"type": "AdsInit", "_androidGameId": "blastyard-local",
                                            "_iOSGameId": "blastyard-local", "_testMode": True}]},
        {"name": "BGMusic", "components": [{"type": "AudioSource", "clip": "Music", "loop": True, "volume": 0.35,
                                            "playOnAwake": True}, {"type": "BGMusic"}]},
        # The canvas before the player: the controller looks for the joystick on its first frame.
        canvas(),
        trainee,
        dummy,
    ]
    return {"objects": objs}


def trainee_template(character):
    """The training's player: the first character with PlayerTraining in place of the match's controller, and
    none of the match's parts (hit points, view cone, health bar, skins screen)."""
    t = character("Player", True, {"health": 100, "view": 14, "angle": 360})
    t["name"] = "PlayerTrainee"
    keep = ("RigidBody", "CapsuleCollider", "Animator", "RagdolMaintainer", "PolylineRenderer")
    moves = next(c for c in t["components"] if c["type"] == "PlayerMovement")
    t["components"] = [c for c in t["components"] if c["type"] in keep]
    t["components"].append({
        "type": "PlayerTraining", "movementSpeed": moves["movementSpeed"], "movementTime": 3,
        "myBomb": moves["myBomb"], "bombCooldownSpeed": moves["bombCooldownSpeed"], "h": moves["h"],
        "gravity": moves["gravity"], "trajectoryResolution": moves["trajectoryResolution"]})
    t["children"] = [c for c in t["children"] if c["name"] not in ("HealthBar", "defaultThrowPos")]
    # The hand is empty until walking hands out the first bomb.
    hand = next(c for c in t["children"] if c["name"] == "hip")
    for name in moves["myBomb"].strip("/").split("/")[1:]:
        hand = next(c for c in hand["children"] if c["name"] == name)
    hand["active"] = False
    return t


def main(write, character):
    for name, m in MATERIALS.items():
        write(f"materials/{name}.json", m)
    write("templates/PlayerTrainee.json", trainee_template(character))
    write(f"scenes/{NAME}.json", scene())
