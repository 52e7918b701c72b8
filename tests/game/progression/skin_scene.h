/*
 * Puts together the JSON text of a scene by joining strings, without parsing or checking it, so a
 * lost comma or bracket shows up only when a test loads the result. SkinScene asks SkinCharacter
 * for each character and collects the matching paths, then places both in one large literal beside
 * the fixed objects. The objects find each other by absolute paths such as /Canvas/SkinMenu, so
 * renaming or moving one means changing the paths that lead to it as well. No state is kept
 * between calls: the same arguments give the same text.
 */
#pragma once
// A small level for the character screen and the power panel: `count` complete player characters C0, C1, ...
// on one spot over a small floor (their first five children are the skins Skin0 to Skin4, character i's skin
// colour s is (10 i, 40 s, 200, 255)), the screen controller with the main menu (power panel, coin label) and
// the character menu (five skin buttons with their markers, the buy/use label), the joystick, the aimer and
// the cameras the characters look for, and the sound manager. Only C0 is active in the file; PlayerSkin shows
// the stored character at creation.

#include <string>

namespace game::testing {

// Gives one JSON object with no comma before or after it; the caller adds the separator. Its inner
// references start at the root (/C2/hip for i = 2), so the object has to stand at the top level of
// the scene, not under a parent.
inline std::string SkinCharacter(int i) {
  const std::string n = "C" + std::to_string(i);
  std::string skins;
  std::string colours;
  for (int s = 0; s < 5; ++s) {
    // The last skin keeps its trailing comma too, because the hip follows in the same array of
    // children.
    skins +=
        R"({"name": "Skin)" + std::to_string(s) + R"(", "active": )" + (s == 0 ? "true" : "false") + "},";
    // The red channel tells the characters apart and the green one the skins: skin 3 of C2 is [20,
    // 120, 200, 255]. The first entry opens without a comma; the outer brackets come from the
    // literal below.
    colours += (s ? ", [" : "[") + std::to_string(10 * i) + ", " + std::to_string(40 * s) + ", 200, 255]";
  }
  // The skins go before the hip, arc and bar so that a child's index equals its skin number; a new
  // child belongs after them.
  return R"(
    {"name": ")" +
         n + R"(", "tag": "Player", "layer": 8, "active": )" + (i == 0 ? "true" : "false") + R"(,
     "components": [
      {"type": "RigidBody", "mass": 60, "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true},
      {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
      {"type": "Animator"}, {"type": "RagdolMaintainer", "hip": "/)" +
         n + R"(/hip"}, {"type": "FieldOfView"},
      {"type": "Health", "maxHealth": 100},
      {"type": "PlayerMovement", "myBomb": "/)" +
         n + R"(/hip/Bomb", "defaultThrowPos": "/ThrowSpot",
       "HealthBar": "/)" +
         n + R"(/Bar", "PlayerPower": 3},
      {"type": "PlayerSkinsColor", "Skins": [)" +
         colours + R"(]}],
     "children": [)" +
         skins + R"(
      {"name": "hip", "position": [0, 1, 0], "children": [{"name": "Bomb"}]},
      {"name": "Arc", "components": [{"type": "PolylineRenderer"}]},
      {"name": "Bar", "position": [0, 2.3, 0]}]})";
}

// `count` changes only the characters and the AllSkins list; the menu has five skin buttons
// whatever it is. With 0 the list is empty and the text is still valid JSON.
inline std::string SkinScene(int count = 5) {
  std::string characters;
  std::string allSkins;
  for (int i = 0; i < count; ++i) {
    // The comma leads because the characters follow the last camera in the object list; the
    // selector after them brings its own.
    characters += "," + SkinCharacter(i);
    allSkins += std::string(i ? ", " : "") + "\"/C" + std::to_string(i) + "\"";
  }
  std::string buttons;
  std::string images;
  std::string markers;
  // Buttons count from 1, in their names and in the argument they pass, while a character's skins
  // count from 0.
  for (int b = 1; b <= 5; ++b) {
    const std::string p = "/Canvas/SkinMenu/Skin" + std::to_string(b);
    // The row is centred: x runs -400, -200, 0, 200, 400, which leaves 50 units between buttons
    // 150 wide.
    buttons += std::string(b > 1 ? "," : "") + R"(
        {"name": "Skin)" +
               std::to_string(b) + R"(", "components": [{"type": "RectTransform",
           "anchoredPosition": [)" +
               std::to_string(-400 + 200 * (b - 1)) + R"(, -500], "sizeDelta": [150, 150]},
          {"type": "Image"}, {"type": "Button", "onClick": [{"target": "/Selector:PlayerSkin",
           "operation": "SetCharacterSkinIndex", "argument": )" +
               std::to_string(b) + R"(}]}],
         "children": [{"name": "Selected", "active": false}]})";
    // Images and markers are listed in button order, so entry b - 1 of both lists belongs to
    // button b.
    images += std::string(b > 1 ? ", " : "") + "\"" + p + "\"";
    markers += std::string(b > 1 ? ", " : "") + "\"" + p + "/Selected\"";
  }
  // A button that calls `op` with no argument; `target` is an object path and a component type
  // joined by a colon. The strings go in unescaped, so they must not hold quotes or backslashes.
  auto tapButton = [](const std::string& name, int x, int y, const std::string& target,
                      const std::string& op) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "anchoredPosition": [)" +
           std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [150, 150]}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": ")" +
           target + R"(", "operation": ")" + op + R"("}]}]})";
  };
  // The floor's top is at y = 0 (centre -0.5, height 1), just where a capsule of height 1.8
  // centred at 0.9 ends, so the characters start standing on it.
  return R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]},
    {"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": false},
      {"type": "SoundManager", "ButtonSound": "ButtonSound"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"},
      {"type": "UIManager", "DeathCounter": "/Canvas/Counter", "scoreText": "/Canvas/Counter",
       "AllCoinsText": ["/Canvas/MainMenu/Coins"], "SkinsMenu": "/Canvas/SkinMenu",
       "MainMenu": "/Canvas/MainMenu"}],
     "children": [
      {"name": "MainMenu", "components": [{"type": "RectTransform"}], "children": [
        )" +
         tapButton("Characters", 0, 300, "/Canvas:UIManager", "OpenSkinsShop") + R"(,
        )" +
         tapButton("Upgrade", 0, -300, "/Canvas/MainMenu/Power:PowerProgression", "IncreasePower") + R"(,
        {"name": "Coins", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]},
        {"name": "Power", "components": [{"type": "RectTransform"},
          {"type": "PowerProgression", "UpgradeCost": 100, "progressBar": "/Canvas/MainMenu/Power/Bar",
           "levelText": "/Canvas/MainMenu/Power/Level", "Yellow": "Star", "Orange": "Coin", "red": "Circle",
           "upgradePriceText": "/Canvas/MainMenu/Power/Price"}],
         "children": [
          {"name": "Bar", "components": [{"type": "RectTransform"},
            {"type": "Image", "fillMethod": "Horizontal"}]},
          {"name": "Level", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]},
          {"name": "Price", "components": [{"type": "RectTransform"}, {"type": "RichTextLabel"}]}]}]},
      {"name": "SkinMenu", "active": false, "components": [{"type": "RectTransform"}], "children": [
        )" +
         tapButton("Next", 400, 0, "/Selector:PlayerSkin", "NextCharacter") + R"(,
        )" +
         tapButton("Previous", -400, 0, "/Selector:PlayerSkin", "PreviousCharcter") + R"(,
        )" +
         tapButton("Unlock", 0, -750, "/Selector:PlayerSkin", "UnlockCharacter") + R"(,
        {"name": "UnlockText", "components": [{"type": "RectTransform"}, {"type": "RichTextLabel"}]},)" +
         buttons + R"(]},
      {"name": "Counter", "components": [{"type": "RectTransform"}, {"type": "RichTextLabel"}]},
      {"name": "Stick", "components": [{"type": "RectTransform"}, {"type": "Joystick"}]}]},
    {"name": "Aimer", "tag": "Aimer", "components": [{"type": "ParticleEffect"}], "children": [{"name": "Ring"}]},
    {"name": "Confetti", "tag": "Confetti", "components": [{"type": "ParticleEffect", "playOnEnable": false}]},
    {"name": "ThrowSpot", "position": [0, 0, 5]},
    {"name": "FollowCam", "tag": "FollowCam", "components": [{"type": "VirtualCamera"}]},
    {"name": "WonCam", "tag": "WonCam", "components": [{"type": "VirtualCamera", "priority": 1}]})" +
         characters + R"(,
    {"name": "Selector", "components": [{"type": "PlayerSkin", "AllSkins": [)" +
         allSkins + R"(],
      "Aimer": "/Aimer", "joystick": "/Canvas/Stick", "SkinMenu": "/Canvas/SkinMenu",
      "MainMenu": "/Canvas/MainMenu", "AllSkinsColor": [)" +
         images + R"(], "AllSelcteables": [)" + markers + R"(],
      "unlockButtonText": "/Canvas/SkinMenu/UnlockText"}]}
  ]})";
}

}  // namespace game::testing
