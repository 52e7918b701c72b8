// Every registered type, the engine's and the game's, survives save -> load -> save with values other than
// its defaults: each field that takes a changed value keeps it through a copy made by the loader.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/loader.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

using engine::Json;

// Fields are set one by one, outside any load: nothing to resolve, nothing to defer.
class DirectRead final : public engine::ReadContext {
 public:
  void DeferReference(std::function<void(engine::ReferenceResolver&)>) override {}
  void Unresolved(std::string_view) override {}
};

/// A value of the same shape as `v` that differs from it; null when none can be made without knowing the
/// type.
Json Changed(const Json& v) {
  if (v.is_boolean()) return !v.get<bool>();
  if (v.is_number_integer()) return v.get<long long>() + 1;
  if (v.is_number()) return v.get<double>() + 0.5;
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    return !s.empty() && s[0] == '#' ? Json(s == "#336699" ? "#996633" : "#336699") : Json(s + " changed");
  }
  if (v.is_array()) {
    if (v.empty()) return nullptr;
    Json out = v;
    if (v[0].is_number()) {
      for (Json& e : out) e = e.get<double>() + 0.25;
    } else {
      out.push_back(v[0]);
    }
    return out;
  }
  if (v.is_object()) {
    Json out = v;
    bool any = false;
    for (auto& [key, member] : out.items()) {
      Json c = Changed(member);
      if (c.is_null()) continue;
      member = std::move(c);
      any = true;
    }
    return any ? out : Json(nullptr);
  }
  return nullptr;
}

bool IsReference(engine::FieldKind kind) {
  using K = engine::FieldKind;
  return kind == K::ObjectRef || kind == K::ComponentRef || kind == K::TemplateRef || kind == K::AssetRef;
}

const Json& ComponentNode(const Json& saved) { return saved["components"][0]; }

TEST(Registration, EveryTypeKeepsNonDefaultValuesThroughSaveLoadSave) {
  testing::GameRunner run;
  engine::World& world = run.GetWorld();
  DirectRead ctx;
  int types = 0;
  int changedFields = 0;
  for (const engine::TypeInfo* type : engine::TypeRegistry::Global().All()) {
    if (!type->factory) continue;
    SCOPED_TRACE(type->name);
    ++types;
    engine::SceneObject* host = world.CreateObject("Host " + type->name);
    host->SetActive(false);  // no lifecycle: a pure field round trip
    engine::Component* c = host->AddComponent(*type);
    ASSERT_NE(c, nullptr);
    const Json defaults = ComponentNode(engine::SaveObject(*host));

    std::vector<std::string> changed;
    for (const engine::FieldInfo* f : type->AllFields()) {
      if (IsReference(f->kind) || !defaults.contains(f->name)) continue;
      const Json value = Changed(defaults[f->name]);
      if (value.is_null()) continue;
      if (!f->read(*c, value, ctx).Ok()) {
        ASSERT_TRUE(f->read(*c, defaults[f->name], ctx).Ok())
            << f->name << ": its own saved value reads back";
        continue;  // an enum name or a bounded value: this field keeps its default
      }
      changed.push_back(f->name);
    }
    const Json first = engine::SaveObject(*host);
    for (const std::string& name : changed) {
      EXPECT_NE(ComponentNode(first)[name], defaults[name]) << name << " took a value other than its default";
    }
    changedFields += static_cast<int>(changed.size());

    engine::SceneObject* copy = world.Clone(*host);
    ASSERT_NE(copy, nullptr);
    const Json second = engine::SaveObject(*copy);
    EXPECT_EQ(ComponentNode(first).dump(), ComponentNode(second).dump());
    engine::SceneObject* copy2 = world.Clone(*copy);
    ASSERT_NE(copy2, nullptr);
    EXPECT_EQ(ComponentNode(second).dump(), ComponentNode(engine::SaveObject(*copy2)).dump());
    for (engine::SceneObject* o : {host, copy, copy2}) world.Destroy(o);
  }
  run.Frames(1);
  EXPECT_GT(types, 40) << "the engine's and the game's types are all registered";
  EXPECT_GT(changedFields, 3 * types) << "most types had several fields changed";
}

}  // namespace
}  // namespace game
