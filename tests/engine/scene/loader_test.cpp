// Content files: templates and their copies, load errors, scene loads through the build list.
#include "engine/scene/loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "engine/scene/template_ref.h"
#include "tests/support/scene_runner.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

enum class Mood { Calm, Angry };

}  // namespace

// Stands outside the unnamed namespace because a template may be specialized only in a namespace
// that encloses the primary one. Mood itself can stay unnamed: its name is still visible in this
// source file.
template <>
struct EnumNames<Mood> {
  // The strings are the spellings content may use: "Angry" reads as Mood::Angry, while "Sad" is
  // not in the table and is refused as an unknown value.
  static constexpr std::array<std::pair<Mood, const char*>, 2> kNames{
      {{Mood::Calm, "Calm"}, {Mood::Angry, "Angry"}}};
};

namespace {

// A plain struct rather than a component, used as the element type of Everything::slots. Describe
// gives the JSON key of each member, so an element is written as an object such as {"tag": "Bomb",
// "size": 10, "prefab": "Thing"}.
struct Slot {
  std::string tag;
  int size = 0;
  TemplateRef prefab;
  static void Describe(StructBuilder<Slot>& b) {
    b.Field("tag", &Slot::tag).Field("size", &Slot::size).Field("prefab", &Slot::prefab);
  }
};

// A component with one field of every kind the loader supports.
class Everything : public Component {
 public:
  // The defaults differ from the values the first test loads (false against true, 0 against -4),
  // so a field the loader skipped would be noticed.
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Vec2 v2{0};
  Vec3 v3{0};
  Quat turn{1, 0, 0, 0};
  Color tint;
  Color32 tint32;
  Mood mood = Mood::Calm;
  LayerMask mask;
  std::vector<int> numbers;
  std::vector<Slot> slots;
  Ref<SceneObject> other;
  Ref<Everything> peer;
  std::vector<Ref<SceneObject>> many;
  TemplateRef templ;
};

// The strings are the keys content uses, and they also appear in load errors, as in
// "Everything.count: expected an integer". A member left out here would be an unknown field to the
// loader.
void RegisterTypes() {
  TypeRegistry::Global()
      .Register<Everything>("Everything")
      .Field("flag", &Everything::flag)
      .Field("count", &Everything::count)
      .Field("speed", &Everything::speed)
      .Field("label", &Everything::label)
      .Field("v2", &Everything::v2)
      .Field("v3", &Everything::v3)
      .Field("turn", &Everything::turn)
      .Field("tint", &Everything::tint)
      .Field("tint32", &Everything::tint32)
      .Field("mood", &Everything::mood)
      .Field("mask", &Everything::mask)
      .Field("numbers", &Everything::numbers)
      .Field("slots", &Everything::slots)
      .Field("other", &Everything::other)
      .Field("peer", &Everything::peer)
      .Field("many", &Everything::many)
      .Field("templ", &Everything::templ);
}

// A content folder of its own under the test's temporary directory.
class TempContent {
 public:
  // Both folders are made up front because an ofstream does not create missing directories:
  // without them Write would fail silently. A test that needs another folder has to create it
  // itself.
  TempContent() {
    std::filesystem::create_directories(dir_.Path() / "scenes");
    std::filesystem::create_directories(dir_.Path() / "templates");
  }
  void Write(const std::string& relative, const std::string& text) {
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next line runs. Writing to an existing path replaces its content, which the parsed-ahead
    // test relies on.
    std::ofstream(dir_.Path() / relative) << text;
  }
  [[nodiscard]] std::string Root() const { return dir_.Path().string(); }

 private:
  testing::TempDir dir_;
};

class Loading : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so several tests in one process register "Everything"
  // repeatedly under the same name.
  void SetUp() override { RegisterTypes(); }
};

TEST_F(Loading, EveryFieldKindReadsFromJson) {
  TempContent dir;
  dir.Write("templates/Thing.json", R"({"name": "Thing"})");
  // Declared before the runner, because the world is handed a pointer to it: locals are destroyed
  // in reverse order, so the runner goes first and the pointer stays valid for the world's whole
  // life. The other tests keep this order too.
  Content content(dir.Root());
  testing::SceneRunner run;
  run.GetWorld().SetContent(&content);
  // "/B/C", "/B:Everything" and "#bee" lead to objects listed after A, so references can be
  // resolved only once the later objects exist. The part after the colon picks a component, and
  // "#bee" finds an object by its "id" instead of its path.
  ASSERT_TRUE(run.GetWorld()
                  .LoadSceneText(R"({"objects": [
    {"name": "A", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "components": [{"type": "Everything", "flag": true, "count": -4, "speed": 2.5, "label": "hi",
       "v2": [1, 2], "v3": [1, 2, 3], "turn": [0, 0, 90], "tint": "#ff000080", "tint32": [1, 2, 3],
       "mood": "Angry", "mask": [0, 9], "numbers": [3, 1, 2],
       "slots": [{"tag": "Bomb", "size": 10, "prefab": "Thing"}],
       "other": "/B/C", "peer": "/B:Everything", "many": ["#bee", "/A"], "templ": "Thing"}]},
    {"name": "B", "id": "bee", "components": [{"type": "Everything"}], "children": [{"name": "C"}]}
  ]})",
                                 "fields")
                  .Ok())
      << run.Log().Dump();
  auto* e = run.Get<Everything>("/A");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, -4);
  EXPECT_FLOAT_EQ(e->speed, 2.5f);
  EXPECT_EQ(e->label, "hi");
  EXPECT_EQ(e->v3, Vec3(1, 2, 3));
  // Rotations are written as Euler angles in degrees, although the field is a quaternion. It is
  // turned back into angles for the check, hence the tolerance.
  EXPECT_NEAR(QuatToEuler(e->turn).z, 90.0f, 1e-3f);
  // The last two hex digits of "#ff000080" are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(e->tint.a, 128 / 255.0f, 1e-6f);
  // Three numbers were given, so alpha takes its default of 255.
  EXPECT_EQ(e->tint32, (Color32{1, 2, 3, 255}));
  EXPECT_EQ(e->mood, Mood::Angry);
  // The list holds layer numbers, not a bit pattern: [0, 9] sets bits 0 and 9, which is 1 + 512 =
  // 513.
  EXPECT_EQ(e->mask.bits, (1u << 0) | (1u << 9));
  EXPECT_EQ(e->numbers, (std::vector<int>{3, 1, 2}));
  ASSERT_EQ(e->slots.size(), 1u);
  EXPECT_EQ(e->slots[0].size, 10);
  EXPECT_TRUE(e->slots[0].prefab.Exists());
  EXPECT_EQ(e->other.Get(), run.Find("/B/C"));
  EXPECT_EQ(e->peer.Get(), run.Get<Everything>("/B"));
  ASSERT_EQ(e->many.size(), 2u);
  EXPECT_EQ(e->many[0].Get(), run.Find("/B"));
  EXPECT_TRUE(e->templ.Exists());
  SceneObject* a = run.Find("/A");
  EXPECT_EQ(a->Tag(), "Player");
  EXPECT_EQ(a->Layer(), 8);
  // A quarter turn about y leaves the object facing along +x, which checks the axis and the
  // direction of the turn at once.
  EXPECT_NEAR(a->GetTransform().Forward().x, 1.0f, 1e-5f);
}

// Each broken input and the message it must give (file and line included).
struct BrokenCase {
  const char* what;
  const char* json;
  const char* message;  ///< a fragment of the error
};

TEST_F(Loading, BrokenInputsFailWithFileLineAndPath) {
  const BrokenCase cases[] = {
      {"not JSON", "{\"objects\": [\n  {\"name\": }\n]}", "broken:2:"},
      {"no objects", R"({"things": []})", "unknown key \"things\""},
      {"objects not a list", R"({"objects": 3})", "needs \"objects\""},
      {"unknown component type",
       "{\"objects\": [\n{\"name\": \"A\",\n \"components\": [{\"type\": \"Nope\"}]}]}",
       "broken:3: /A: unknown component type \"Nope\""},
      {"unknown field",
       "{\"objects\": [{\"name\": \"A\", \"components\": [\n{\"type\": \"Everything\",\n \"nope\": 1}]}]}",
       "broken:3: /A: Everything.nope: unknown field"},
      {"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "label": 3}]}]})",
       "Everything.label: expected a string"},
      {"int given a float",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "count": 1.5}]}]})",
       "Everything.count: expected an integer"},
      {"bad enum", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "mood": "Sad"}]}]})",
       "unknown value \"Sad\""},
      {"bad list element",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "numbers": [1, "x"]}]}]})",
       "Everything.numbers: [1]: expected an integer"},
      {"layer out of range", R"({"objects": [{"name": "A", "layer": 32}]})", "expected a layer 0-31"},
      {"bad vector", R"({"objects": [{"name": "A", "position": [1, 2]}]})", "[x, y, z]"},
      {"unknown node key", R"({"objects": [{"name": "A", "colour": 1}]})", "\"colour\": unknown key"},
      {"nested child error", R"({"objects": [{"name": "A", "children": [{"name": "B", "layer": -1}]}]})",
       "/A/B"},
      {"missing template", R"({"objects": [{"template": "Missing"}]})", "template \"Missing\""},
      {"enabled not a bool",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "enabled": 0}]}]})",
       "Everything.enabled: expected true or false"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new runner for each case, so that nothing from one failed load can affect the next.
    testing::SceneRunner run;
    // Taken as a baseline instead of assuming that a new world is empty. Cases such as the nested
    // child fail after a valid parent has been read, and that parent must not remain either.
    const std::size_t before = run.GetWorld().ObjectCount();
    Status s = run.GetWorld().LoadSceneText(c.json, "broken");
    ASSERT_FALSE(s.Ok());
    EXPECT_NE(s.ErrorMessage().find(c.message), std::string::npos) << s.ErrorMessage();
    EXPECT_EQ(run.GetWorld().ObjectCount(), before);  // a failed load leaves nothing behind
  }
}

// A reference that leads nowhere is milder than a broken file: the load still returns Ok, the
// field stays empty and an error is logged. "/A:Transformer" names an object that exists but a
// component it does not have.
TEST_F(Loading, UnresolvedReferenceLogsAndStaysEmpty) {
  testing::SceneRunner run;
  ASSERT_TRUE(run.GetWorld()
                  .LoadSceneText(R"({"objects": [{"name": "A", "components": [
    {"type": "Everything", "other": "/Nowhere", "peer": "/A:Transformer", "templ": "NoSuchTemplate"}]}]})",
                                 "refs")
                  .Ok());
  auto* e = run.Get<Everything>("/A");
  EXPECT_FALSE(e->other.IsSet());
  EXPECT_FALSE(e->peer.IsSet());
  EXPECT_FALSE(e->templ.Exists());
  // One error for each of the three bad fields, so the first does not stop the others from being
  // resolved.
  EXPECT_EQ(run.ErrorCount(), 3) << run.Log().Dump();
  EXPECT_TRUE(run.Log().Contains(LogLevel::Error, "refs:2: /A: Everything.other: reference \"/Nowhere\""));
}

// Paths inside a template start at the template's own root: "/" is Bomb and "/Fuse" its child,
// wherever the copy ends up. For a field that holds a component, "/" finds the one of the field's
// type on the root, so no ":Everything" is needed.
TEST_F(Loading, TemplateCopiesPointAtTheirOwnObjects) {
  TempContent dir;
  dir.Write("templates/Bomb.json", R"({"name": "Bomb", "tag": "Bomb", "components": [
      {"type": "Everything", "other": "/Fuse", "peer": "/", "many": ["/", "/Fuse/Spark"]}],
    "children": [{"name": "Fuse", "children": [{"name": "Spark"}]}]})");
  Content content(dir.Root());
  testing::SceneRunner run;
  run.GetWorld().SetContent(&content);
  const TemplateRef bomb = FindTemplate(content, "Bomb");
  ASSERT_TRUE(bomb.Exists());
  SceneObject* parent = run.GetWorld().CreateObject("Pool");
  // The two overloads are both covered: this copy goes under a parent, the next gets a position
  // and rotation. Under Pool the scene path would be /Pool/Bomb/Fuse, so "/Fuse" can resolve only
  // relative to the copy.
  SceneObject* a = run.GetWorld().Spawn(bomb, parent);
  SceneObject* b = run.GetWorld().Spawn(bomb, Vec3(5, 0, 0), IdentityQuat());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->GetTransform().Parent(), &parent->GetTransform());
  EXPECT_EQ(b->GetTransform().Position(), Vec3(5, 0, 0));
  for (SceneObject* copy : {a, b}) {
    auto* e = copy->GetComponent<Everything>();
    EXPECT_EQ(e->other.Get(), &copy->GetTransform().Find("Fuse")->Owner());
    // The component refers to itself here, which shows that "/" became this copy's root and not
    // the template's.
    EXPECT_EQ(e->peer.Get(), e);
    EXPECT_EQ(e->many[1].Get(), &copy->GetTransform().Find("Fuse/Spark")->Owner());
  }
  // Guards against both copies sharing one Fuse, as they would if references were resolved once
  // for the template.
  EXPECT_NE(a->GetComponent<Everything>()->other.Get(), b->GetComponent<Everything>()->other.Get());

  // A clone of a live object: inner references follow the copy, outer ones are kept.
  a->GetComponent<Everything>()->many[0] = parent;
  SceneObject* c = run.GetWorld().Clone(*a);
  ASSERT_NE(c, nullptr);
  auto* ce = c->GetComponent<Everything>();
  EXPECT_EQ(ce->other.Get(), &c->GetTransform().Find("Fuse")->Owner());
  // Pool lies outside the cloned Bomb and has no counterpart in the copy, so the clone must hold
  // the very same object.
  EXPECT_EQ(ce->many[0].Get(), parent);
}

TEST_F(Loading, TemplateInstanceInASceneWithOverrides) {
  TempContent dir;
  dir.Write("templates/Enemy.json",
            R"({"name": "Enemy", "tag": "Enemy", "components": [{"type": "Everything", "count": 1}],
    "children": [{"name": "Hip", "components": [{"type": "Everything", "count": 2}]}]})");
  Content content(dir.Root());
  testing::SceneRunner run;
  run.GetWorld().SetContent(&content);
  // The raw string needs the json delimiter because the name "Enemy (1)" contains a closing
  // parenthesis followed by a quote, which would end a plain R"( literal. In "set", each key is a
  // path inside the instance, with "" for its root; below it stand object keys such as "active"
  // and component types with their fields.
  ASSERT_TRUE(run.GetWorld()
                  .LoadSceneText(R"json({"objects": [
    {"name": "Target"},
    {"template": "Enemy", "name": "Enemy (1)", "position": [3, 0, 0],
     "set": {"": {"Everything": {"count": 7, "other": "/Target"}},
             "Hip": {"active": false, "Everything": {"count": 9, "enabled": false}}}},
    {"template": "Enemy"}
  ]})json",
                                 "instances")
                  .Ok())
      << run.Log().Dump();
  auto* first = run.Get<Everything>("/Enemy (1)");
  EXPECT_EQ(first->count, 7);
  // An override's reference is looked up in the scene, unlike one written in the template file:
  // Target is not part of Enemy.
  EXPECT_EQ(first->other.Get(), run.Find("/Target"));
  EXPECT_FALSE(run.Find("/Enemy (1)/Hip")->ActiveSelf());
  // Hip was switched off by the same override, yet it is still found by its path.
  EXPECT_EQ(run.Find("/Enemy (1)/Hip")->GetComponent<Everything>()->count, 9);
  EXPECT_FALSE(
      run.Find("/Enemy (1)/Hip")->GetComponent<Everything>()->Enabled());  // "enabled" switches it off
  // The second instance gives no name and so keeps the template's, "Enemy". It is read after the
  // first one was overridden, so a change that leaked into the template would show here.
  EXPECT_TRUE(run.Get<Everything>("/Enemy")->Enabled());
  EXPECT_EQ(run.Get<Everything>("/Enemy")->count, 1);  // the template itself is unchanged
  // Neither instance states a tag in the scene; both take it from the template.
  EXPECT_EQ(run.GetWorld().FindObjectsWithTag("Enemy").size(), 2u);
}

TEST_F(Loading, ComponentsSwitchedOffInContentStayOffInCopies) {
  TempContent dir;
  dir.Write("templates/Guard.json",
            R"({"name": "Guard", "components": [{"type": "Everything", "enabled": false}]})");
  Content content(dir.Root());
  testing::SceneRunner run;
  run.GetWorld().SetContent(&content);
  // One instance leaves the template's switch alone and the other overrides it, so the state must
  // be held per copy.
  ASSERT_TRUE(run.GetWorld()
                  .LoadSceneText(R"({"objects": [
    {"template": "Guard", "name": "Off"},
    {"template": "Guard", "name": "On", "set": {"": {"Everything": {"enabled": true}}}}]})",
                                 "switches")
                  .Ok())
      << run.Log().Dump();
  Everything* off = run.Get<Everything>("/Off");
  EXPECT_FALSE(off->Enabled());
  EXPECT_TRUE(off->IsCreated());  // created with its object, only not enabled
  EXPECT_TRUE(run.Get<Everything>("/On")->IsActiveAndEnabled());
  // Clones a live object rather than a template, the other way a copy can come about; the switch
  // must be carried over there as well.
  SceneObject* copy = run.GetWorld().Clone(*run.Find("/Off"));
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->GetComponent<Everything>()->Enabled());
}

// The position in build.json is the build index: Menu is 0 and Hexagon is 1. LoadScene only asks
// for the change, which takes effect when the frame ends, so each check of the result comes after
// Frames(1).
TEST_F(Loading, SceneLoadsThroughTheBuildListAtFrameEnd) {
  TempContent dir;
  dir.Write("build.json", R"({"scenes": ["Menu", "Hexagon"]})");
  dir.Write("scenes/Menu.json", R"({"objects": [{"name": "MenuThing"}, {"name": "Keeper"}]})");
  dir.Write("scenes/Hexagon.json", R"({"objects": [{"name": "Floor"}]})");
  Content content(dir.Root());
  testing::SceneRunner run;
  World& w = run.GetWorld();
  w.SetContent(&content);
  // The second argument is the build index the world reports afterwards; a scene loaded directly
  // from its file has to be told it.
  ASSERT_TRUE(w.LoadSceneFile(content.SceneAt(0)->path, 0).Ok());
  EXPECT_EQ(w.ActiveScene().name, "Menu");
  EXPECT_EQ(w.ActiveSceneBuildIndex(), 0);
  SceneObject* keeper = run.Find("/Keeper");
  w.DontDestroyOnLoad(keeper);
  // Held as a Ref and not as a pointer, because it is asked whether the object still exists after
  // the scene change has destroyed it.
  Ref<SceneObject> menuThing = run.Find("/MenuThing");

  w.LoadScene("Hexagon");
  EXPECT_TRUE(menuThing.Exists());  // not before the end of the frame
  run.Frames(1);
  EXPECT_FALSE(menuThing.Exists());
  EXPECT_NE(run.Find("/Floor"), nullptr);
  EXPECT_EQ(run.Find("/Keeper"), keeper);  // survived
  EXPECT_EQ(w.ActiveSceneBuildIndex(), 1);

  // A name that is not listed and an index past the two entries. Both requests are made in one
  // frame and both must be reported, while the current scene stays.
  w.LoadScene("Nope");
  w.LoadScene(7);
  run.Frames(1);
  EXPECT_TRUE(run.Log().Contains(LogLevel::Error, "Scene 'Nope' couldn't be loaded"));
  EXPECT_TRUE(run.Log().Contains(LogLevel::Error, "build index 7"));
  EXPECT_NE(run.Find("/Floor"), nullptr);  // nothing loaded

  w.LoadScene(w.ActiveSceneBuildIndex());  // a restart builds the scene anew
  // Taken after the request but before the frame ends, so this is still the old Floor. Its Ref
  // going empty while the path finds an object again proves that the scene was rebuilt and not
  // kept.
  Ref<SceneObject> floor = run.Find("/Floor");
  run.Frames(1);
  EXPECT_FALSE(floor.Exists());
  EXPECT_NE(run.Find("/Floor"), nullptr);
}

TEST_F(Loading, AScenePreparsedWithItsTemplatesLoadsAsParsedOnceThenFromItsFileAgain) {
  // Parsed ahead (on another thread at start-up): the load takes the scene and the templates it names, and
  // the ones those name, as they were then; the next load of the scene reads its file again.
  TempContent dir;
  dir.Write("templates/Enemy.json",
            R"({"name": "Enemy", "components": [{"type": "Everything", "count": 1, "templ": "Bomb"}]})");
  dir.Write("templates/Bomb.json", R"({"name": "Bomb", "components": [{"type": "Everything", "count": 2}]})");
  dir.Write("scenes/Arena.json", R"({"objects": [{"name": "Floor"}, {"template": "Enemy"}]})");
  dir.Write("scenes/Broken.json", R"({"objects": [)");
  Content content(dir.Root());
  testing::SceneRunner run;
  World& w = run.GetWorld();
  w.SetContent(&content);
  const std::string arena = dir.Root() + "/scenes/Arena.json";
  // Must come before the files are rewritten. The counts tell the versions apart: 1 and 2 are the
  // Enemy and Bomb parsed ahead, 5 and 6 the ones on disk afterwards.
  ParseSceneAhead(content, arena);
  dir.Write("scenes/Arena.json", R"({"objects": [{"name": "Wall"}]})");
  dir.Write("templates/Enemy.json",
            R"({"name": "Enemy", "components": [{"type": "Everything", "count": 5}]})");
  dir.Write("templates/Bomb.json", R"({"name": "Bomb", "components": [{"type": "Everything", "count": 6}]})");

  ASSERT_TRUE(w.LoadSceneFile(arena).Ok()) << run.Log().Dump();
  EXPECT_NE(run.Find("/Floor"), nullptr);
  EXPECT_EQ(run.Get<Everything>("/Enemy")->count, 1);
  // The scene never names Bomb; it is reached through Enemy's "templ" field, so the parse ahead
  // has to follow templates into templates.
  SceneObject* bomb = w.Spawn(run.Get<Everything>("/Enemy")->templ, nullptr);
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->GetComponent<Everything>()->count, 2) << "a template named by a template";

  // The scene parsed ahead was used up by the first load, so this one finds Wall, the text now on
  // disk.
  ASSERT_TRUE(w.LoadSceneFile(arena).Ok()) << run.Log().Dump();
  EXPECT_EQ(run.Find("/Floor"), nullptr);
  EXPECT_NE(run.Find("/Wall"), nullptr);

  // A file that does not parse ahead is reported by its load, as ever.
  const std::string broken = dir.Root() + "/scenes/Broken.json";
  ParseSceneAhead(content, broken);
  const Status s = w.LoadSceneFile(broken);
  ASSERT_FALSE(s.Ok());
  EXPECT_NE(s.ErrorMessage().find("scenes/Broken.json:1"), std::string::npos) << s.ErrorMessage();
}

// Walks the global registry, so a component type is covered as soon as it is registered, with no
// list to maintain here.
TEST_F(Loading, SaveLoadSaveIsStableForEveryRegisteredType) {
  testing::SceneRunner run;
  World& w = run.GetWorld();
  for (const TypeInfo* type : TypeRegistry::Global().All()) {
    // Without a factory no instance can be made, so such a type cannot be added to an object.
    if (!type->factory) continue;
    SCOPED_TRACE(type->name);
    SceneObject* host = w.CreateObject("Host " + type->name);
    host->SetActive(false);  // no lifecycle: a pure field round trip
    ASSERT_NE(host->AddComponent(*type), nullptr);
    const Json first = SaveObject(*host);
    SceneObject* copy = w.Clone(*host);
    ASSERT_NE(copy, nullptr);
    const Json second = SaveObject(*copy);
    // A copy of the copy: a value that drifts a little on each pass would differ again here, and
    // one lost at the first step already fails the comparison of first and second.
    SceneObject* copy2 = w.Clone(*copy);
    ASSERT_NE(copy2, nullptr);
    EXPECT_EQ(first.dump(), second.dump());
    EXPECT_EQ(second.dump(), SaveObject(*copy2).dump());
    w.Destroy(host);
    w.Destroy(copy);
    w.Destroy(copy2);
  }
  run.Frames(1);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

/// An asset kind of the test's own: a line of text in notes/<name>.json, counted as it loads.
struct Note {
  std::string text;
};
// Atomic because preloading may run LoadNote on several threads at once.
std::atomic<int> gNoteLoads{0};

// The name comes without folder or extension. The short path notes/<name>.json is passed along to
// label errors, so a message does not depend on where the content folder lies.
Result<std::shared_ptr<const Note>> LoadNote(Content& content, std::string_view name) {
  ++gNoteLoads;
  const std::string file = "notes/" + std::string(name) + ".json";
  Result<std::shared_ptr<const JsonDocument>> doc = LoadJsonDocument(content.Root() + "/" + file, file);
  if (!doc) return Error{doc.ErrorMessage()};
  const Json& root = doc.Value()->root;
  // The key is looked for before it is indexed, since root is const and cannot gain a missing
  // entry. A "text" that is not a string gives the same error as none at all.
  if (!root.contains("text") || !root["text"].is_string()) return Error{file + ": no text"};
  // The string is copied out, so the note does not depend on the document, which is released on
  // return.
  return std::make_shared<const Note>(Note{root["text"].get<std::string>()});
}

TEST(Preloading, SelfContainedAssetsLoadOnWorkersOnceAndFailuresWaitForTheirUser) {
  Content::RegisterAssetKind<Note>("note", LoadNote, "notes");
  TempContent dir;
  std::filesystem::create_directories(std::filesystem::path(dir.Root()) / "notes");
  constexpr int kGood = 40;
  for (int i = 0; i < kGood; ++i) {
    // The two raw pieces close around the number: for i = 0 the file holds {"text": "note 0"}.
    dir.Write("notes/n" + std::to_string(i) + ".json", R"({"text": "note )" + std::to_string(i) + R"("})");
  }
  dir.Write("notes/broken.json", R"({"txt": 1})");
  dir.Write("notes/README.md", "not an asset");
  Content content(dir.Root());
  // The counter is global, so it is reset to keep the sums below right when the test is repeated
  // in one process.
  gNoteLoads = 0;
  content.PreloadSelfContained();
  // 40 good notes and the broken one make 41; README.md is not counted because it is not a .json
  // file. The count is read straight away, so the preload must have finished its work before it
  // returns.
  EXPECT_EQ(gNoteLoads, kGood + 1);
  for (int i = 0; i < kGood; ++i) {
    Result<std::shared_ptr<const Note>> note = content.FindAsset<Note>("n" + std::to_string(i));
    ASSERT_TRUE(note.Ok()) << note.ErrorMessage();
    EXPECT_EQ(note.Value()->text, "note " + std::to_string(i));
  }
  EXPECT_EQ(gNoteLoads, kGood + 1) << "served from the cache";
  Result<std::shared_ptr<const Note>> broken = content.FindAsset<Note>("broken");
  ASSERT_FALSE(broken.Ok());
  EXPECT_NE(broken.ErrorMessage().find("notes/broken.json: no text"), std::string::npos);
  content.PreloadSelfContained();  // only what is not cached yet
  // A failure is not cached: after the first 41 loads, FindAsset tried the broken note again for
  // 42, and this second preload once more for 43. The 40 good ones were not touched.
  EXPECT_EQ(gNoteLoads, kGood + 3);
}

}  // namespace
}  // namespace engine
