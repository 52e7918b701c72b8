"""The two level scenes: "Hexagon" (a hex floor that falls away over a void) and "Platforms" (separate islands
with gaps and edges). Both share the menu overlay, HUD, end panel, cameras, managers and services."""
import math

import gen_hazard_levels
import gen_training
import level_pictures

L_UI, L_GROUND, L_PLAYER, L_ENEMY = 5, 6, 8, 9
# The levels in order of increasing difficulty; every level window lists exactly these, and the game starts on
# the one saved in "LevelIndex" by its place here. The build list is these, then the training level, so a level's
# build index is its place here too.
LEVELS = ["Hexagon", "Platforms"] + gen_hazard_levels.NAMES
# Both levels draw their line-up from all of them: Hexagon takes four at random, Platforms all five.
ENEMY_TEMPLATES = ["EnemyBrute", "EnemyRunner", "EnemyBomber", "EnemySniper", "EnemyNinja"]


def rect(anchor_min, anchor_max, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": anchor_min, "anchorMax": anchor_max, "pivot": pivot,
            "anchoredPosition": pos, "sizeDelta": size}


def label(name, text, size, pos, font, color="#ffffff", anchor=(0.5, 0.5), pivot=(0.5, 0.5), align="Center",
          rich=False):
    comps = [rect(list(anchor), list(anchor), list(pivot), pos, size),
             {"type": "RichTextLabel" if rich else "TextLabel", "text": text, "fontSize": font, "alignment": align,
              "color": color}]
    if rich:
        comps[1]["sprites"] = ["Coin"]
    return {"name": name, "layer": L_UI, "components": comps}


def image(name, sprite, size, pos, color="#ffffff", anchor=(0.5, 0.5), pivot=(0.5, 0.5), children=None, extra=None):
    comps = [rect(list(anchor), list(anchor), list(pivot), pos, size), {"type": "Image", "color": color}]
    if sprite:
        comps[1]["sprite"] = sprite
    comps += extra or []
    node = {"name": name, "layer": L_UI, "components": comps}
    if children:
        node["children"] = children
    return node


def button(name, sprite, size, pos, color, target, op, children, anchor=(0.5, 0.5), pivot=(0.5, 0.5), active=True):
    node = image(name, sprite, size, pos, color, anchor, pivot, children,
                 [{"type": "Button", "targetGraphic": ":Image", "onClick": [{"target": target, "operation": op}]}])
    node["components"][2]["targetGraphic"] = "/Canvas/" + PATHS[name] + ":Image"
    if not active:
        node["active"] = False
    return node


# Paths of the buttons under the canvas (the button's own graphic is its Image).
PATHS = {"Play": "MainMenu/Play", "FreeCoins": "MainMenu/FreeCoins", "Nothanks": "EndPanel/Nothanks",
         "AdWheel": "EndPanel/AdWheel"}


# The reward wheel. Its zones are the arrow angles the wheel pays for (degrees, positive to the left, as the
# arrow turns counter-clockwise): the dial draws each one exactly over those angles, flat-ended, so that the
# picture under the arrow always tells what a stop there pays.
WHEEL_ZONES = [(8, -15, 15, "#f1c40f"), (4, 15, 55, "#9b59b6"), (4, -55, -15, "#9b59b6"), (2, 55, 90, "#3498db"),
               (2, -90, -55, "#3498db")]
DIAL_PX = (608, 320)      # the dial sprite; drawn at DIAL_SCALE, undistorted, in the wheel's rectangle
DIAL_CENTRE_PX = (304, 8)  # the hub, which is also the arrow's pivot
DIAL_RADIUS_PX, DIAL_WIDTH_PX = 200, 120  # to the middle of the band, and the band's width
DIAL_SCALE = 1.25          # canvas units per sprite pixel


def dial_point(arrow_angle, radius_px):
    """Canvas position, from the wheel rectangle's centre, of a point on the dial at an arrow angle."""
    theta = math.radians(90 + arrow_angle)
    x = (DIAL_CENTRE_PX[0] + radius_px * math.cos(theta) - DIAL_PX[0] / 2) * DIAL_SCALE
    y = (DIAL_CENTRE_PX[1] + radius_px * math.sin(theta) - DIAL_PX[1] / 2) * DIAL_SCALE
    return [round(x, 1), round(y, 1)]


def reward_wheel():
    size = [DIAL_PX[0] * DIAL_SCALE, DIAL_PX[1] * DIAL_SCALE]
    labels = []
    for multiplier, lo, hi, _ in WHEEL_ZONES:
        mid = (lo + hi) / 2
        name = f"x{multiplier}" + ("" if mid == 0 else "L" if mid > 0 else "R")
        labels.append(label(name, f"x{multiplier}", [120, 70], dial_point(mid, DIAL_RADIUS_PX),
                            64 if multiplier == 8 else 58, "#5a3d00" if multiplier == 8 else "#ffffff"))
    return {"name": "AdWheel", "layer": L_UI, "components": [
        rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 40], size),
        {"type": "Image", "sprite": "WheelDial"},
        {"type": "Button", "targetGraphic": "/Canvas/EndPanel/AdWheel:Image",
         "onClick": [{"target": "/Canvas/EndPanel/AdWheel:AdWheel", "operation": "StopRotation"}]},
        {"type": "AdWheel", "arrowTransform": "/Canvas/EndPanel/AdWheel/Arrow", "angleRange": 80, "frequency": 1,
         "speed": 2.2, "coinsText": "/Canvas/EndPanel/AdWheel/CoinsAward",
         "rewardText": "/Canvas/EndPanel/AdWheel/TapHint"}],
        "children": labels + [
            {"name": "Arrow", "layer": L_UI, "components": [
                rect([0.5, 0], [0.5, 0], [0.5, 0], [0, DIAL_CENTRE_PX[1] * DIAL_SCALE], [60, 330]),
                {"type": "Image", "sprite": "WheelArrow"}]},
            label("CoinsAward", "0", [400, 110], [0, -330], 90, "#ffe066"),
            label("TapHint", "tap to multiply!", [700, 70], [0, -425], 54)]}


def dial_sprite():
    layers = []
    for _, lo, hi, color in WHEEL_ZONES:
        layers.append({"shape": "arc", "center": list(DIAL_CENTRE_PX), "radius": DIAL_RADIUS_PX,
                       "width": DIAL_WIDTH_PX, "from": 90 + lo, "to": 90 + hi, "flatEnds": True, "color": color})
    layers.append({"shape": "circle", "center": list(DIAL_CENTRE_PX), "radius": 30, "color": "#ffffff"})
    return {"size": list(DIAL_PX), "layers": layers}


def sound_manager():
    """The sound singleton under /Managers, with its clips and the second source for enemy bombs."""
    return {"name": "SoundManager", "components": [
        {"type": "AudioSource", "volume": 0.9},
        {"type": "SoundManager", "_audio": "/Managers/SoundManager:AudioSource",
         "enemyBombaudio": "/Managers/SoundManager/EnemyBombAudio:AudioSource",
         "BigExplosion": "BigExplosion", "BombExplosion": "BombExplosion", "enemydeath": "enemydeath",
         "PlayerDeath": "PlayerDeath", "PlayerHurt": "PlayerHurt", "EnemyHurt": "EnemyHurt",
         "ThrowSound": "ThrowSound", "LevelClear": "LevelClear", "LevelFailed": "LevelFailed",
         "ButtonSound": "ButtonSound", "CoinSound": "Coin"}],
        "children": [{"name": "EnemyBombAudio", "components": [{"type": "AudioSource", "volume": 0.6}]}]}


def aimer_node(position):
    """The ring that marks where the bomb will land, with its rising sparkle."""
    return {"name": "Aimer", "tag": "Aimer", "position": position, "components": [
        {"type": "ParticleEffect", "playOnEnable": False, "loop": True, "rateOverTime": 12, "lifetime": 0.5,
         "speed": 0.8, "direction": [0, 1, 0], "spread": 10, "emitterRadius": 0.45, "startSize": 0.12,
         "startColor": "#ffffffc0", "endColor": "#ffffff00"}],
     "children": [{"name": "Ring", "active": False, "components": [
         {"type": "MeshRenderer", "mesh": "Cylinder", "size": [1.0, 0.02, 1.0], "materials": ["AimRing"],
          "castShadows": False}]}]}


def joystick_node():
    """The floating stick over the lower 60 % of the screen, hidden at rest."""
    return {"name": "Joystick", "layer": L_UI, "components": [
        rect([0, 0], [1, 0.6], [0.5, 0.5], [0, 0], [0, 0]),
        {"type": "Joystick", "background": "/Canvas/Joystick/Background",
         "handle": "/Canvas/Joystick/Background/Handle", "hideAtRest": True}],
        "children": [image("Background", "JoystickBase", [320, 320], [0, 0], "#ffffffa0", children=[
            image("Handle", "JoystickKnob", [150, 150], [0, 0])])]}


def canvas():
    ui = "/Canvas:UIManager"
    main_menu = {"name": "MainMenu", "layer": L_UI, "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])],
                 "children": [
        # Slides up: anchored to the top edge, its bottom edge 500 below it, clear of the gear and the coins.
        {"name": "Title", "layer": L_UI, "components": [rect([0.5, 1], [0.5, 1], [0.5, 0], [0, -500], [900, 300])],
         # Readable over any floor and sky: the title over its own drop shadow, the two lines under it on a backing.
         "children": [dict(label("TitleShadow", "BLASTYARD", [900, 180], [6, 32], 150, "#00000090"), children=[
                          label("TitleText", "BLASTYARD", [900, 180], [-6, 8], 150, "#ffd23f")]),
                      image("TaglineBacking", "Panel", [720, 150], [0, -135], "#1b1f3bc0", children=[
                          label("Subtitle", "last one standing wins", [700, 70], [0, 32], 56, "#ffffff"),
                          label("Hint", "drag to walk, let go to throw", [700, 64], [0, -38], 46)])]},
        # Slides right: anchored to the right edge, its left edge 400 inside.
        image("CoinBalance", "Panel", [360, 120], [-400, -80], "#00000090", (1, 1), (0, 1), [
            image("CoinIcon", "Coin", [90, 90], [60, 0], anchor=(0, 0.5)),
            label("CoinsText", "0", [230, 100], [-20, 0], 64, "#ffe066", (1, 0.5), (1, 0.5), "Right")]),
        # Slides down: anchored to the bottom edge, its top edge 330 above it, below the character.
        button("Play", "Panel", [680, 250], [0, 330], "#2ecc71", ui, "StartGame",
               [label("PlayText", "PLAY", [600, 200], [0, 0], 130)], (0.5, 0), (0.5, 1)),
    ] + menu_buttons(ui) + menu_windows(ui)}
    # In the top left corner, small, so that it covers neither the winner's head in the victory shot nor the far
    # side of the arena; it slides down into place from above the screen.
    counter = {"name": "DeathCounter", "layer": L_UI, "components": [
        rect([0, 1], [0, 1], [0, 1], [40, 320], [290, 110]), {"type": "Image", "sprite": "Panel",
                                                               "color": "#00000090"},
        {"type": "RichTextLabel", "text": "0/0", "fontSize": 64, "alignment": "Center", "sprites": ["Star"]}],
        "children": [pause_button()]}
    wheel = reward_wheel()
    end_panel = {"name": "EndPanel", "layer": L_UI, "active": False, "scale": [0.3, 0.3, 1], "components": [
        rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-80, -500]), {"type": "Image", "sprite": "Panel",
                                                                 "color": "#1b1f3be8"}],
        "children": [
            # The title says the outcome (UIManager sets it), the balance counts up as coins arrive.
            label("Award", "VICTORY", [900, 150], [0, 540], 120, "#ffd23f"),
            image("Balance", "Panel", [420, 120], [0, 400], "#00000070", children=[
                image("BalanceIcon", "Coin", [90, 90], [-140, 0]),
                label("BalanceText", "0", [260, 100], [60, 0], 72, "#ffe066")]),
            label("AwardText", "match reward", [600, 50], [0, -205], 40, "#ffffffc0"),
            wheel,
            button("Nothanks", None, [500, 120], [0, -520], "#00000000", "/Canvas:UIManager", "RestartLevel",
                   [label("NothanksText", "No thanks", [500, 110], [0, 0], 64, "#ffffffc0")], active=False)]}
    joystick = joystick_node()
    result = {"name": "Canvas", "layer": L_UI, "components": [
        # The whole reference rectangle fits every window, so nothing laid out in it leaves the screen.
        {"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5, "expand": True},
        {"type": "UIManager", "startTransitiontime": 0.8, "ease": "InOutSine",
         "LeftPanels": ["/Canvas/MainMenu/Gear", "/Canvas/MainMenu/SideLeft"],
         "RightPanels": ["/Canvas/MainMenu/CoinBalance", "/Canvas/MainMenu/SideRight"],
         "TopPanels": ["/Canvas/MainMenu/Title"], "BottomPanels": ["/Canvas/MainMenu/Play"],
         "DeathCounter": "/Canvas/DeathCounter", "scoreText": "/Canvas/DeathCounter",
         "AllCoinsText": ["/Canvas/MainMenu/CoinBalance/CoinsText", LEVEL_WINDOW_COINS,
                          "/Canvas/EndPanel/Balance/BalanceText"],
         "EndPanel": "/Canvas/EndPanel", "EndTitle": "/Canvas/EndPanel/Award",
         "adWheel": "/Canvas/EndPanel/AdWheel", "PlayerWonCoin": 100, "PlayerLoseCoin": 25,
         "Nothanks": "/Canvas/EndPanel/Nothanks", **menu_fields()}, pause_menu()],
        "children": [main_menu, counter, joystick, end_panel]}
    progression_ui(result)
    result["children"].append(pause_panel())  # over everything, the character screen's panels included
    return result


# ---- the main menu's buttons, the settings panel and the level window -------------------------------------------
# Every control is at least 100 canvas units high: 50 points on the smallest phone (540x960, half a unit a point).

def tap_button(name, path, sprite, size, pos, color, target, op, children, anchor=(0.5, 0.5), pivot=(0.5, 0.5),
               argument=None):
    """A button whose graphic is its own Image; `path` is its place under the canvas."""
    calls = []
    if op:
        calls.append({"target": target, "operation": op})
        if argument is not None:
            calls[0]["argument"] = argument
    return image(name, sprite, size, pos, color, anchor, pivot, children,
                 [{"type": "Button", "targetGraphic": "/Canvas/" + path + ":Image", "onClick": calls}])


def side_button(name, path, icon, caption, target, op, y, argument=None, rich=False):
    """A square menu button: an icon over its caption on a dark backing, so it reads over any floor."""
    return tap_button(name, path, "Panel", [210, 210], [0, y], "#1b1f3bd0", target, op, [
        image(name + "Icon", icon, [110, 110], [0, 28]),
        label(name + "Text", caption, [200, 60], [0, -62], 40, "#ffe066" if rich else "#ffffff", rich=rich)],
        argument=argument)


def menu_buttons(ui):
    """The gear, the level and character buttons (left column), the video for coins and the training (right
    column). Each
    group slides off its own edge when the match starts."""
    menu = "MainMenu/"
    return [
        # Top left, beside the coin balance: its right edge 170 inside, so at -500 it is off screen.
        tap_button("Gear", menu + "Gear", "Panel", [130, 130], [170, -75], "#1b1f3bd0", ui, "SettingButtonPressed",
                   [image("GearIcon", "Gear", [96, 96], [0, 0])], (0, 1), (1, 1)),
        # Left column: its right edge 250 inside the left edge, centred a little above the middle.
        {"name": "SideLeft", "layer": L_UI, "components": [rect([0, 0.5], [0, 0.5], [1, 0.5], [250, 60], [210, 450])],
         "children": [
             side_button("Levels", menu + "SideLeft/Levels", "LevelsIcon", "LEVELS", ui, "EnableLevelsWindow", 120,
                         argument=True),
             side_button("Characters", menu + "SideLeft/Characters", "CharacterIcon", "HEROES", ui, "OpenSkinsShop",
                         -120)]},
        # Right column: its left edge 250 inside the right edge.
        {"name": "SideRight", "layer": L_UI,
         "components": [rect([1, 0.5], [1, 0.5], [0, 0.5], [-250, 60], [210, 450])],
         "children": [
             side_button("FreeCoins", menu + "SideRight/FreeCoins", "VideoIcon", "+10<sprite=0>", ui,
                         "ShowRewardedAds", 120, rich=True),
             # The walk-and-throw lesson of the first launch, open to anyone again.
             side_button("Training", menu + "SideRight/Training", "Hand", "TRAINING", ui, "OpenTraining", -120)]},
    ]


def close_button(path, target, op, argument=None):
    return tap_button("Close", path, "Panel", [110, 110], [-20, -20], "#e74c3c", target, op,
                      [image("CloseIcon", "Close", [64, 64], [0, 0])], (1, 1), (1, 1), argument)


def settings_panel(ui):
    """Hidden at scene start; the gear, the close button and a tap beside the card all close it."""
    panel = "MainMenu/SettingsPanel/"
    card = panel + "Card/"

    def switch(name, icon, caption, op, y):
        return tap_button(name, card + name, "Panel", [560, 150], [0, y], "#2c3e50", ui, op, [
            image(name + "Icon", icon, [110, 110], [-190, 0]),
            label(name + "Text", caption, [340, 90], [70, 0], 64, align="Left")])

    return tap_button("SettingsPanel", "MainMenu/SettingsPanel", None, [0, 0], [0, 0], "#000000a0", ui,
                      "SettingButtonPressed", [
        image("Card", "Panel", [700, 640], [0, 0], "#1b1f3b", extra=[{"type": "Button", "onClick": []}], children=[
            label("Title", "SETTINGS", [420, 110], [0, 220], 80, "#ffd23f"),
            switch("SoundSwitch", "SoundOn", "Sound", "ToggleSound", 50),
            switch("MusicSwitch", "MusicOn", "Music", "ToggleBgMusic", -130),
            close_button(card + "Close", ui, "SettingButtonPressed")])],
        anchor=(0, 0)) | {"active": False}


LEVEL_WINDOW_COINS = "/Canvas/MainMenu/LevelWindow/Card/Balance/BalanceText"


def level_window(ui):
    """Pages through every level of the build list; hidden at scene start and re-read at every opening."""
    window = "MainMenu/LevelWindow/"
    card = window + "Card/"
    chooser = "/Canvas/" + window[:-1] + ":ChooseLevel"
    node = tap_button("LevelWindow", window[:-1], None, [0, 0], [0, 0], "#000000b0", ui, "EnableLevelsWindow",
                      [image("Card", "Panel", [900, 1120], [0, 0], "#1b1f3b", extra=[{"type": "Button",
                                                                                        "onClick": []}], children=[
                          label("Header", "CHOOSE LEVEL", [600, 100], [0, 470], 72, "#ffd23f"),
                          label("Number", "LEVEL 1 / 1", [600, 70], [0, 385], 48, "#ffffffc0"),
                          label("Name", "", [760, 110], [0, 295], 84, rich=True),
                          image("Picture", None, [600, 450], [0, 10], children=[
                              image("Lock", "Panel", [600, 450], [0, 0], "#00000070", children=[
                                  image("LockIcon", "Lock", [170, 170], [0, 0])])]),
                          tap_button("Previous", card + "Previous", "Panel", [110, 200], [-390, 10], "#2c3e50",
                                     chooser, "PreviousLevel", [image("PreviousIcon", "ArrowLeft", [80, 80], [0, 0])]),
                          tap_button("Next", card + "Next", "Panel", [110, 200], [390, 10], "#2c3e50", chooser,
                                     "NextLevel", [image("NextIcon", "ArrowRight", [80, 80], [0, 0])]),
                          tap_button("Action", card + "Action", "Panel", [560, 170], [0, -330], "#2ecc71", chooser,
                                     "SelectLevel", [label("ActionText", "Play", [540, 150], [0, 0], 80, rich=True)]),
                          # The balance beside the price, so an unlock is never a guess.
                          image("Balance", "Panel", [300, 90], [0, -480], "#00000060", children=[
                              image("BalanceIcon", "Coin", [70, 70], [-95, 0]),
                              label("BalanceText", "0", [180, 80], [40, 0], 56, "#ffe066", align="Left")]),
                          close_button(card + "Close", ui, "EnableLevelsWindow", False)])],
                      anchor=(0, 0), argument=False)
    node["components"][0] = rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])
    node["active"] = False
    node["components"].append({
        "type": "ChooseLevel", "levels": [{"levelName": n, "levelImage": "Level" + n} for n in LEVELS],
        "levelNameText": "/Canvas/" + card + "Name", "levelImage": "/Canvas/" + card + "Picture",
        "levelButtonText": "/Canvas/" + card + "Action/ActionText", "unlockCost": 1000,
        "levelNumberText": "/Canvas/" + card + "Number", "lockedMark": "/Canvas/" + card + "Picture/Lock"})
    return node


def menu_windows(ui):
    """Drawn last, over the rest of the menu: a full-screen backing takes every tap while one is open."""
    settings = settings_panel(ui)
    settings["components"][0] = rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])
    return [settings, level_window(ui)]


# ---- the pause: a button beside the kill counter, Escape or back, or the window losing focus ------------------
PAUSE = "/Canvas:PauseMenu"


def pause_button(path="DeathCounter/PauseButton", pos=(20, 0), anchor=(1, 0.5), pivot=(0, 0.5)):
    """By default beside the kill counter, so it shows only while a match runs; `path` is its place under the
    canvas."""
    return tap_button("PauseButton", path, "Panel", [110, 110], list(pos), "#00000090", PAUSE,
                      "Pause", [image("PauseIcon", "Pause", [64, 64], [0, 0])], anchor, pivot)


def pause_panel():
    """Hidden at scene start; the PauseMenu on it also handles the back key and Enter on the menu."""
    card = "PausePanel/Card/"

    def row(name, icon, caption, op, y, color="#2c3e50"):
        return tap_button(name, card + name, "Panel", [560, 140], [0, y], color, PAUSE, op, [
            image(name + "Icon", icon, [100, 100], [-190, 0]),
            label(name + "Text", caption, [340, 90], [70, 0], 64, align="Left")])

    node = tap_button("PausePanel", "PausePanel", None, [0, 0], [0, 0], "#000000a0", PAUSE, "Resume", [
        image("Card", "Panel", [700, 900], [0, 0], "#1b1f3b", extra=[{"type": "Button", "onClick": []}], children=[
            label("Title", "PAUSED", [500, 120], [0, 350], 96, "#ffd23f"),
            row("Resume", "Play", "Resume", "Resume", 180, "#2ecc71"),
            row("Restart", "Restart", "Restart", "Restart", 20),
            row("SoundSwitch", "SoundOn", "Sound", "ToggleSound", -140),
            row("MusicSwitch", "MusicOn", "Music", "ToggleBgMusic", -300)])], anchor=(0, 0))
    node["components"][0] = rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])
    node["active"] = False
    return node


LEVEL_BACK_BUTTONS = ["/Canvas/MainMenu/LevelWindow/Card/Close:Button",
                      "/Canvas/MainMenu/SettingsPanel/Card/Close:Button",
                      "/Canvas/SkinMenu/Close:Button"]


def pause_menu(back_buttons=LEVEL_BACK_BUTTONS, play_button="/Canvas/MainMenu/Play:Button"):
    """On the canvas, which stays active: it watches the keys and the window's focus all the time. The back key
    closes the topmost open panel of `back_buttons` through its own close control; Enter presses
    `play_button`."""
    card = "PausePanel/Card/"
    return {
        "type": "PauseMenu", "pausePanel": "/Canvas/PausePanel", "backButtons": list(back_buttons),
        "playButton": play_button,
        "soundIcon": "/Canvas/" + card + "SoundSwitch/SoundSwitchIcon",
        "musicIcon": "/Canvas/" + card + "MusicSwitch/MusicSwitchIcon",
        "soundOnSprite": "SoundOn", "soundOffSprite": "SoundOff", "musicOnSprite": "MusicOn",
        "musicOffSprite": "MusicOff"}


def pause_sprites(write):
    write("sprites/Pause.json", {"size": [128, 128], "layers": [
        {"shape": "roundedRect", "min": [30, 20], "max": [56, 108], "radius": 6, "color": "#ffffff"},
        {"shape": "roundedRect", "min": [72, 20], "max": [98, 108], "radius": 6, "color": "#ffffff"}]})
    write("sprites/Play.json", {"size": [128, 128], "layers": [
        {"shape": "polygon", "points": [[36, 18], [108, 64], [36, 110]], "radius": 6, "color": "#ffffff"}]})
    write("sprites/Restart.json", {"size": [128, 128], "layers": [
        {"shape": "arc", "center": [64, 64], "radius": 38, "width": 16, "from": 60, "to": 360, "color": "#ffffff"},
        {"shape": "polygon", "points": [[80, 112], [112, 92], [78, 70]], "color": "#ffffff"}]})


def menu_fields():
    """The screen controller's fields for the menu, the settings panel and the level window."""
    card = "/Canvas/MainMenu/SettingsPanel/Card/"
    return {"MainMenu": "/Canvas/MainMenu", "SettingsPanel": "/Canvas/MainMenu/SettingsPanel",
            "SoundImage": card + "SoundSwitch/SoundSwitchIcon", "BgImage": card + "MusicSwitch/MusicSwitchIcon",
            "SoundOnSprite": "SoundOn", "SoundOffSprite": "SoundOff", "BgMusicOnSprite": "MusicOn",
            "BgMusicOffSprite": "MusicOff", "levelWindow": "/Canvas/MainMenu/LevelWindow"}


def menu_sprites(write):
    write("sprites/LevelsIcon.json", {"size": [128, 128], "layers": [
        {"shape": "roundedRect", "min": [8, 8], "max": [58, 58], "radius": 10, "color": "#ffd23f"},
        {"shape": "roundedRect", "min": [70, 8], "max": [120, 58], "radius": 10, "color": "#ffffff"},
        {"shape": "roundedRect", "min": [8, 70], "max": [58, 120], "radius": 10, "color": "#ffffff"},
        {"shape": "roundedRect", "min": [70, 70], "max": [120, 120], "radius": 10, "color": "#ffffff"}]})
    write("sprites/CharacterIcon.json", {"size": [128, 128], "layers": [
        {"shape": "circle", "center": [64, 92], "radius": 26, "color": "#ffffff"},
        {"shape": "roundedRect", "min": [26, 6], "max": [102, 62], "radius": 26, "color": "#ffffff"}]})
    write("sprites/VideoIcon.json", {"size": [128, 128], "layers": [
        {"shape": "roundedRect", "min": [4, 20], "max": [124, 108], "radius": 18, "color": "#ffffff"},
        {"shape": "polygon", "points": [[50, 40], [50, 88], [90, 64]], "color": "#f39c12"}]})
    write("sprites/Close.json", {"size": [64, 64], "layers": [
        {"shape": "line", "from": [14, 14], "to": [50, 50], "width": 10, "color": "#ffffff"},
        {"shape": "line", "from": [14, 50], "to": [50, 14], "width": 10, "color": "#ffffff"}]})
    write("sprites/Lock.json", {"size": [128, 128], "layers": [
        {"shape": "ring", "center": [64, 78], "radius": 26, "width": 12, "color": "#ffffff"},
        {"shape": "roundedRect", "min": [24, 8], "max": [104, 76], "radius": 12, "color": "#ffffff"},
        {"shape": "circle", "center": [64, 46], "radius": 10, "color": "#1b1f3b"}]})
    for name, rotation in (("ArrowLeft", 180), ("ArrowRight", 0)):
        write(f"sprites/{name}.json", {"size": [96, 96], "layers": [
            {"shape": "arrow", "center": [48, 48], "size": 80, "rotation": rotation, "color": "#ffffff"}]})


def level_sprites(write):
    """Each level's picture, drawn from its scene as written."""
    root = level_pictures.CONTENT
    for name in LEVELS:
        with open(f"{root}/scenes/{name}.json") as f:
            write(f"sprites/Level{name}.json", level_pictures.picture(__import__("json").load(f)))


def common(player_pos, spawn_points, waypoints):
    objs = [
        {"name": "Sun", "rotation": [50, -30, 0], "components": [
            {"type": "DirectionalLight", "intensity": 1.1, "shadows": True, "shadowDistance": 45},
            {"type": "RenderSettings", "skyTopColor": "#3a6fd8", "skyHorizonColor": "#a8d8ff",
             "skyBottomColor": "#1d1f3a", "ambientColor": "#6c7a99"}]},
        {"name": "MainCamera", "position": [0, 16, -14], "components": [
            {"type": "CameraBrain", "blendTime": 0.8, "fieldOfView": 50}]},
        {"name": "StartCam", "position": [0, 14, -15], "rotation": [38, 0, 0], "components": [
            {"type": "VirtualCamera", "priority": 20, "fieldOfView": 45}]},
        {"name": "FollowCam", "tag": "FollowCam", "position": [player_pos[0], 15, player_pos[2] - 11],
         "rotation": [52, 0, 0], "components": [
            {"type": "VirtualCamera", "priority": 10, "follow": "/Player/hip", "fieldOfView": 50}]},
        # Follows the hip and looks at the feet: far enough back that the whole body shows under the counter.
        {"name": "WonCam", "tag": "WonCam", "position": [player_pos[0], 3, player_pos[2] + 7],
         "rotation": [12, 180, 0], "components": [
            {"type": "VirtualCamera", "priority": 5, "follow": "/Player/hip", "lookAt": "/Player/hip",
             "fieldOfView": 40}]},
        aimer_node([0, 0.1, 0]),
        {"name": "Confetti", "tag": "Confetti", "components": [
            {"type": "ParticleEffect", "playOnEnable": False, "loop": True, "duration": 3, "rateOverTime": 60,
             "maxParticles": 300, "lifetime": 3, "speed": 2, "direction": [0, -1, 0], "spread": 60,
             "emitterRadius": 4, "startSize": 0.18, "startColor": "#ff4fd8", "endColor": "#4fd8ff", "gravity": -2}]},
        {"name": "Managers", "children": [
            {"name": "GameManager", "components": [
                {"type": "GameManager", "StartCam": "/StartCam", "uIManager": "/Canvas:UIManager",
                 "player": "/Player:PlayerMovement", "levelScript": "/FallingFloor"}]},
            sound_manager(),
            {"name": "ObjectPooler", "components": [{"type": "ObjectPooler", "poolItems": [
                {"prefabName": "Bomb", "prefab": "Bomb", "poolSize": 12},
                {"prefabName": "PlayerBombVfx", "prefab": "PlayerBombVfx", "poolSize": 8},
                {"prefabName": "LargeExplosive", "prefab": "LargeExplosive", "poolSize": 4},
                {"prefabName": "Asteroid", "prefab": "Asteroid", "poolSize": 4},
                {"prefabName": "Barrel", "prefab": "Barrel", "poolSize": 4}]}]},
            {"name": "EnemySpawner", "components": [
                {"type": "EnemySpawner", "enemies": ENEMY_TEMPLATES,
                 "waypoints": [f"/SpawnPoints/SpawnPoint{i}" for i in range(len(spawn_points))]}]},
            {"name": "RewardedAds", "components": [{"type": "RewardedAds"}]},
        ]},
        # Both survive scene loads, which only root objects can.
        {"name": "AdsInit", "components": [{"type": "AdsInit", "_androidGameId": "blastyard-local",
                                            "_iOSGameId": "blastyard-local", "_testMode": True}]},
        {"name": "BGMusic", "components": [{"type": "AudioSource", "clip": "Music", "loop": True, "volume": 0.35,
                                            "playOnAwake": True}, {"type": "BGMusic"}]},
        {"name": "SpawnPoints", "children": [
            {"name": f"SpawnPoint{i}", "position": [p[0], p[1], p[2]], "rotation": [0, p[3], 0]}
            for i, p in enumerate(spawn_points)]},
        {"name": "WayPoints", "children": [
            # At the height of a standing character's root, its feet: a waypoint counts as reached only within 0.1 m.
            {"name": f"WayPoint{i}", "tag": "WayPoints", "position": [p[0], p[1], p[2]]}
            for i, p in enumerate(waypoints)]},
        # Wide, so nothing flung falls past it, and reaching 1 m above a sunk hex tile (5 m down), so a character
        # that goes down with its tile dies rather than standing in the hole.
        {"name": "KillZone", "position": [0, -5, 0], "components": [
            {"type": "BoxCollider", "size": [2000, 2, 2000], "isTrigger": True},
            {"type": "TouchToDie", "playerFollowCam": "/FollowCam"}]},
    ]
    # The canvas first and the characters last: the player's controller looks for the joystick, the aimer, the
    # cameras and the confetti when it is enabled.
    objs.insert(0, canvas())
    objs += characters(player_pos, objs[0])
    return objs


def hex_floor(rings, radius, height):
    tiles = []
    for q in range(-rings, rings + 1):
        for r in range(max(-rings, -q - rings), min(rings, -q + rings) + 1):
            x = math.sqrt(3) * radius * (q + r / 2)
            z = 1.5 * radius * r
            tiles.append((round(x, 3), round(z, 3)))
    nodes = [{"name": "Tile", "tag": "Ground", "layer": L_GROUND, "position": [x, -height / 2, z], "components": [
        {"type": "MeshRenderer", "mesh": "HexPrism", "size": [2 * radius * 0.96, height, 2 * radius * 0.96],
         "materials": ["HexSide", "HexTop"]},
        {"type": "ConvexCollider", "preset": "hexagon", "radius": radius, "height": height}]}
        for x, z in tiles]
    return nodes


def hexagon_scene():
    radius, rings = 1.25, 4  # 61 tiles
    tiles = hex_floor(rings, radius, 0.6)
    spawns = [(-5, 0, 5, 180), (5, 0, 5, 180), (-6, 0, -2, 90), (6, 0, -2, -90)]
    # Well inside the rim: an enemy walks straight at its waypoint and, pushed off its line, walks on past it.
    waypoints = [(-4, 0, 3.5), (0, 0, 4.5), (4, 0, 3.5), (4.5, 0, 0), (3.5, 0, -3.5), (0, 0, -4), (-3.5, 0, -3.5),
                 (-4.5, 0, 0), (0, 0, 0), (-2, 0, 1.5), (2, 0, 1.5)]
    objs = common((0, 0, -4), spawns, waypoints)
    objs.insert(0, {"name": "Floor", "children": tiles})
    objs.insert(1, {"name": "FallingFloor", "active": False, "components": [
        {"type": "Hexagon", "AllPlatforms": [f"/Floor/Tile[{i}]" for i in range(len(tiles))],
         "waiting_Time": 1.2, "limitedPlatforms": 24, "RedMat": "HexRed", "flickerDuration": 2.4,
         "flickerInterval": 0.12}]})
    return {"objects": objs}


def platforms_scene():
    # Islands of different sizes and heights, with gaps a character can fall through.
    islands = [
        ("Centre", (0, 0, 0), (9, 1, 9), "Grass"),
        ("North", (0, 0, 11), (7, 1, 5), "Grass"),
        ("South", (0, 0, -10), (6, 1, 4), "Grass"),
        ("East", (10, 0.4, 1), (5, 1, 7), "Grass"),
        ("West", (-10, 0.4, 1), (5, 1, 7), "Grass"),
        # Bridges reach from island to island: the gaps beside them are the edges to mind.
        ("BridgeN", (0, 0, 6.5), (4, 1, 4), "Stone"),
        ("BridgeS", (0, 0, -6.25), (4, 1, 3.5), "Stone"),
        ("BridgeE", (6, 0.2, 1), (3, 1, 4), "Stone"),
        ("BridgeW", (-6, 0.2, 1), (3, 1, 4), "Stone"),
    ]
    floor = [{"name": n, "tag": "Ground", "layer": L_GROUND, "position": [p[0], p[1] - s[1] / 2, p[2]],
              "components": [{"type": "MeshRenderer", "mesh": "Box", "size": list(s), "materials": ["Dirt", m]},
                             {"type": "BoxCollider", "size": list(s)}]} for n, p, s, m in islands]
    spawns = [(-2, 0, 11, 180), (2, 0, 11, 180), (10, 0.4, 2, -90), (-10, 0.4, 2, 90), (0, 0, -10.5, 0)]
    # On the lines of the bridges, so that most walks from island to island cross on one.
    waypoints = [(0, 0, 12), (0, 0, 9.5), (0, 0, 3), (0, 0, -3), (3, 0, 1), (-3, 0, 1), (10, 0.4, 1), (-10, 0.4, 1),
                 (0, 0, -10)]
    objs = common((0, 0, -3), spawns, waypoints)
    objs.insert(0, {"name": "Floor", "children": floor})
    objs.insert(1, {"name": "FallingFloor", "active": False, "comment": "no hazard on this level"})
    return {"objects": objs}


def sprites(write):
    write("sprites/WheelDial.json", dial_sprite())
    write("sprites/WheelArrow.json", {"size": [48, 256], "layers": [
        {"shape": "polygon", "points": [[24, 256], [4, 200], [18, 200], [18, 0], [30, 0], [30, 200], [44, 200]],
         "color": "#ffffff"}]})


# ---- characters, the character screen and the power panel -------------------------------------------------------
# The playable characters in the order of the character screen; the position is the character number of the saved
# keys. The first keeps the name "Player", so a level reads the same without the screen.
CHARACTERS = [("Player", "Player"), ("PlayerKnight", "Knight"), ("PlayerWizard", "Wizard"),
              ("PlayerRobot", "Robot"), ("PlayerAstronaut", "Astronaut"), ("PlayerBunny", "Bunny")]
CHARACTER_PRICE = 500
UPGRADE_COST = 200  # coins per power level: four levels are eight won matches without the wheel
# Damage per knockback at levels 1 to 5. Against 130 to 240 hit points every level saves at least one hit on some
# enemy: the toughest takes 8, 6, 5, 4 and then 3 hits.
POWER_TABLE = [30, 40, 50, 65, 80]
SKIN_BUTTON_SPACING = 180  # canvas units: the row of five fits the narrowest phone (966 units wide)
SKIN_CAM_HEIGHT, SKIN_CAM_DISTANCE = 1.3, 6.8  # m above and in front of the characters' spot


def characters(player_pos, canvas_node):
    """Every character on the player's spot, the first active; then the object that shows the stored one. The
    character screen's camera looks at that spot from the front."""
    menu = next(c for c in canvas_node["children"] if c["name"] == "SkinMenu")
    cam = next(c for c in menu["children"] if c["name"] == "SkinCam")
    cam["position"] = [player_pos[0], SKIN_CAM_HEIGHT, player_pos[2] - SKIN_CAM_DISTANCE]
    # They face the menu cameras, lit by the sun behind those; the match turns them the way they walk.
    objs = [{"template": t, "name": name, "position": list(player_pos), "rotation": [0, 180, 0],
             **({} if i == 0 else {"active": False})} for i, (t, name) in enumerate(CHARACTERS)]
    buttons = [f"/Canvas/SkinMenu/Skins/Skin{b}" for b in range(1, 6)]
    objs.append({"name": "CharacterSelect", "components": [
        {"type": "PlayerSkin", "AllSkins": ["/" + name for _, name in CHARACTERS], "Aimer": "/Aimer",
         "joystick": "/Canvas/Joystick", "SkinMenu": "/Canvas/SkinMenu", "MainMenu": "/Canvas/MainMenu",
         "AllSkinsColor": [b + "/Swatch" for b in buttons], "AllSelcteables": [b + "/Swatch/Selected" for b in buttons],
         "unlockButtonText": "/Canvas/SkinMenu/Unlock/UnlockText"}]})
    return objs


def progression_ui(canvas_node):
    """The power panel on the main menu, the character screen beside it."""
    ui = next(c for c in canvas_node["components"] if c["type"] == "UIManager")
    ui["SkinsMenu"] = "/Canvas/SkinMenu"
    ui["MainMenu"] = "/Canvas/MainMenu"
    ui["AllCoinsText"].append("/Canvas/SkinMenu/CoinBalance/CoinsText")
    ui["BottomPanels"].append("/Canvas/MainMenu/Power")
    main_menu = canvas_node["children"][0]
    PATHS.update({"Upgrade": "MainMenu/Power/Upgrade", "Next": "SkinMenu/Next", "Previous": "SkinMenu/Previous",
                  "Unlock": "SkinMenu/Unlock"})
    # Under the menu's windows, which cover the whole menu while open.
    first_window = next(i for i, c in enumerate(main_menu["children"]) if c["name"] == "SettingsPanel")
    main_menu["children"].insert(first_window, power_panel())
    canvas_node["children"].append(skin_menu())


def filled(node):
    node["components"][1].update({"fillMethod": "Horizontal", "fillOrigin": "Left", "raycastTarget": False})
    return node


def power_panel():
    """A card between the menu's two side columns: the level, its bar and the upgrade button with its price."""
    power = "/Canvas/MainMenu/Power:PowerProgression"
    # Slides down: anchored to the bottom edge, its bottom 660 above it, beside the side columns on the reference
    # shape and under the subtitle on a tablet; 440 wide, so it clears the columns on the narrowest phone too.
    return image("Power", "Panel", [440, 420], [0, 660], "#1b1f3bd0", (0.5, 0), (0.5, 0), [
        image("PowerIcon", "Bolt", [90, 90], [-150, 145]),
        label("LevelText", "Level 1", [280, 90], [40, 145], 60, "#ffffff"),
        image("BarBack", "BarBack", [380, 56], [0, 50], children=[
            filled({"name": "Bar", "layer": L_UI, "components": [
                rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), {"type": "Image", "sprite": "BarYellow"}]})]),
        button("Upgrade", "Panel", [380, 170], [0, -105], "#27ae60", power, "IncreasePower",
               [label("UpgradeTitle", "UPGRADE", [360, 60], [0, 40], 46),
                label("UpgradeText", f"{UPGRADE_COST}<sprite=0>", [360, 76], [0, -32], 64, "#ffe066", rich=True)]),
    ], extra=[{"type": "PowerProgression", "UpgradeCost": UPGRADE_COST,
               "progressBar": "/Canvas/MainMenu/Power/BarBack/Bar", "levelText": "/Canvas/MainMenu/Power/LevelText",
               "powerProgression": POWER_TABLE, "Yellow": "BarYellow", "Orange": "BarOrange", "red": "BarRed",
               "upgradePriceText": "/Canvas/MainMenu/Power/Upgrade/UpgradeText"}])


def skin_menu():
    select = "/CharacterSelect:PlayerSkin"
    skins = []
    for b in range(1, 6):
        x = (b - 3) * SKIN_BUTTON_SPACING
        # The marker rides on the swatch it marks.
        marker = image("Selected", "Ring", [170, 170], [0, 0], "#ffd23f")
        marker["active"] = b == 1
        node = image(f"Skin{b}", "Circle", [150, 150], [x, 0], "#1b1f3bd0", children=[
            image("Swatch", "Circle", [112, 112], [0, 0], children=[marker])],
            extra=[{"type": "Button", "targetGraphic": f"/Canvas/SkinMenu/Skins/Skin{b}:Image",
                    "onClick": [{"target": select, "operation": "SetCharacterSkinIndex", "argument": b}]}])
        skins.append(node)

    def arrow(name, sprite, x_anchor, x, op):
        return button(name, "Panel", [130, 220], [x, 80], "#2c3e50d0", select, op,
                      [image(name + "Icon", sprite, [90, 90], [0, 0])], (x_anchor, 0.5), (x_anchor, 0.5))
    return {"name": "SkinMenu", "layer": L_UI, "active": False,
            "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])], "children": [
        # The menu's own view: close to the character on its spot, from the front.
        # A backdrop behind the character, part of the camera, so the screen shows the character alone and not the
        # enemies standing farther off on some levels.
        {"name": "SkinCam", "position": [0, 1.2, 0], "rotation": [6, 0, 0], "components": [
            {"type": "VirtualCamera", "priority": 30, "fieldOfView": 40}], "children": [
            {"name": "Backdrop", "position": [0, 0, 10.5], "components": [
                {"type": "MeshRenderer", "mesh": "Box", "size": [26, 18, 0.2], "materials": ["Backdrop"],
                 "castShadows": False}]}]},
        shade("TopShade", 1, 300, "#00000050"),
        shade("BottomShade", 0, 780, "#00000060"),
        label("Title", "HEROES", [600, 130], [0, -260], 110, "#ffd23f", (0.5, 1)),
        image("CoinBalance", "Panel", [360, 120], [-40, -60], "#00000090", (1, 1), (1, 1), [
            image("CoinIcon", "Coin", [90, 90], [60, 0], anchor=(0, 0.5)),
            label("CoinsText", "0", [230, 100], [-20, 0], 64, "#ffe066", (1, 0.5), (1, 0.5), "Right")]),
        # Top left, where the main menu has its gear: leaves without choosing.
        tap_button("Close", "SkinMenu/Close", "Panel", [130, 130], [170, -75], "#e74c3c", select, "CloseSkinMenu",
                   [image("CloseIcon", "Close", [72, 72], [0, 0])], (0, 1), (1, 1)),
        arrow("Previous", "ArrowLeft", 0, 30, "PreviousCharcter"),
        arrow("Next", "ArrowRight", 1, -30, "NextCharacter"),
        {"name": "Skins", "layer": L_UI, "components": [rect([0.5, 0], [0.5, 0], [0.5, 0.5], [0, 600], [900, 170])],
         "children": skins},
        button("Unlock", "Panel", [680, 220], [0, 330], "#2ecc71", select, "UnlockCharacter",
               [label("UnlockText", "Use", [640, 180], [0, 0], 100, rich=True)], (0.5, 0), (0.5, 1)),
    ]}


def shade(name, edge, height, colour):
    """A darker band across the whole width at the top (edge 1) or bottom (edge 0), under the controls."""
    return {"name": name, "layer": L_UI, "components": [
        rect([0, edge], [1, edge], [0.5, edge], [0, 0], [0, height]), {"type": "Image", "color": colour,
                                                                     "raycastTarget": False}]}


def progression_sprites(write):
    def bar(colour, shine):
        return {"size": [128, 32], "border": [14, 14, 14, 14], "layers": [
            {"shape": "roundedRect", "min": [0, 0], "max": [128, 32], "radius": 14, "color": colour},
            {"shape": "roundedRect", "min": [6, 18], "max": [122, 27], "radius": 5, "color": shine}]}
    write("sprites/BarBack.json", {"size": [128, 32], "border": [14, 14, 14, 14], "layers": [
        {"shape": "roundedRect", "min": [0, 0], "max": [128, 32], "radius": 14, "color": "#0d0f1f"}]})
    write("sprites/BarYellow.json", bar("#ffd23f", "#fff3b0a0"))
    write("sprites/BarOrange.json", bar("#ff8c1a", "#ffd0a0a0"))
    write("sprites/BarRed.json", bar("#e5322d", "#ffb0b0a0"))
    write("sprites/Bolt.json", {"size": [128, 128], "layers": [
        {"shape": "circle", "center": [64, 64], "radius": 62, "color": "#ff8c1a"},
        {"shape": "polygon", "points": [[74, 116], [34, 58], [60, 58], [50, 12], [94, 74], [67, 74]],
         "color": "#fff3b0"}]})


def main(write):
    sprites(write)
    menu_sprites(write)
    progression_sprites(write)
    pause_sprites(write)
    write("scenes/Hexagon.json", hexagon_scene())
    write("scenes/Platforms.json", platforms_scene())
    gen_hazard_levels.main(write)
    write("build.json", {"scenes": LEVELS + [gen_training.NAME]})
    level_sprites(write)
