/*
 * Turns parsed JSON into scene objects and writes objects back to JSON. A Loader walks the node
 * tree depth first, creating an object and then applying its keys, components and children; a
 * template instance is built from the template's own tree before the instance's keys go on top.
 * Object references wait in a list, each with the scope of the file it came from, and are resolved
 * once the whole tree stands. An error on the way discards what the build created. Cloning chains
 * both halves: it saves the subtree, then builds it again from that JSON.
 */
#include "engine/scene/loader.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/core/object_path.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/asset_ref.h"
#include "engine/scene/content.h"
#include "engine/scene/json_document.h"
#include "engine/scene/template_ref.h"

namespace engine {
namespace {

// Without a limit a template that includes itself would recurse until the stack runs out. Counted
// from a scene, sixteen levels are built and the seventeenth is refused.
constexpr int kMaxTemplateDepth = 16;  // templates inside templates; deeper means a template includes itself

// Where references of one file resolve: a scene (paths start at its roots) or a template (paths start at the
// template's root, "/" being the root itself).
struct Scope {
  // Not owned. Documents of scenes and copies are kept alive by the Loader's docs_; a template's
  // document comes from its TemplateDef.
  const JsonDocument* doc = nullptr;
  bool isTemplate = false;
  SceneObject* templateRoot = nullptr;
  std::vector<SceneObject*>* sceneRoots = nullptr;
  // Holds the ids of one file only. Two instances of a template get a Scope each, so the same
  // "#id" in both leads to each instance's own object.
  std::unordered_map<std::string, SceneObject*> ids;
};

// Builds one scene, template instance or copy. Its lists, scopes and depth count belong to a
// single build, so the functions further down make a fresh Loader each time. Field readers see it
// as a ReadContext, the deferred callbacks as a ReferenceResolver.
class Loader final : public ReadContext, public ReferenceResolver {
 public:
  explicit Loader(World& world) : world_(world) {}

  Result<std::vector<SceneObject*>> BuildScene(std::shared_ptr<const JsonDocument> doc) {
    docs_.push_back(doc);
    Scope& scope = scopes_.emplace_back();
    scope.doc = doc.get();
    scope.sceneRoots = &roots_;
    const Json& root = doc->root;
    if (!root.is_object())
      return Fail(Error{doc->Where(root) + ": a scene file is an object with \"objects\""});
    for (auto it = root.begin(); it != root.end(); ++it) {
      // "settings" and "comment" pass but are not read here. Any other key is refused, so a
      // misspelt "objects" is reported at its own line.
      if (it.key() != "objects" && it.key() != "settings" && it.key() != "comment") {
        return Fail(Error{doc->Where(it.value()) + ": unknown key \"" + it.key() + "\" in a scene file"});
      }
    }
    if (!root.contains("objects") || !root["objects"].is_array()) {
      return Fail(Error{doc->Where(root) + ": a scene file needs \"objects\": a list of objects"});
    }
    // Has to equal the parent given to BuildNode below: BuildNode compares the two to tell which
    // objects are top-level and belong in created_.
    outerParent_ = nullptr;
    for (const Json& node : root["objects"]) {
      Result<SceneObject*> o = BuildNode(node, nullptr, scope, "");
      if (!o) return Fail(Error{o.ErrorMessage()});
    }
    // The scopes point at roots_, so it must be filled before ResolveAll; otherwise a "/Room/Door"
    // written in the scene would find no root to start from.
    roots_ = created_;
    ResolveAll();
    return roots_;
  }

  Result<SceneObject*> BuildTemplate(const TemplateRef& templ, SceneObject* parent) {
    // A TemplateRef can carry a name without a definition, as FindTemplate returns when the lookup
    // fails. It is refused here before anything is created.
    if (!templ.def) return Error{"template \"" + templ.name + "\" does not exist"};
    Scope& scope = scopes_.emplace_back();
    scope.doc = &templ.def->Document();
    // Makes "/" paths start at the new instance's root, whatever parent it is attached to.
    scope.isTemplate = true;
    scope.sceneRoots = &roots_;
    outerParent_ = parent;
    Result<SceneObject*> o = BuildNode(templ.def->Root(), parent, scope, "");
    if (!o) return FailOne(Error{o.ErrorMessage()});
    ResolveAll();
    return o;
  }

  Result<SceneObject*> BuildFromJson(const Json& node, SceneObject* parent) {
    // The JSON is copied into a document of its own, which docs_ keeps for the length of the
    // build. Its line table stays empty, so messages name "copy" without a known line.
    auto doc = std::make_shared<JsonDocument>();
    doc->source = "copy";
    doc->root = node;
    docs_.push_back(doc);
    Scope& scope = scopes_.emplace_back();
    scope.doc = doc.get();
    // SaveContext writes paths that start at the copied root, and a template scope is the one that
    // reads them that way.
    scope.isTemplate = true;
    scope.sceneRoots = &roots_;
    outerParent_ = parent;
    Result<SceneObject*> o = BuildNode(doc->root, parent, scope, "");
    if (!o) return FailOne(Error{o.ErrorMessage()});
    ResolveAll();
    return o;
  }

  // ReadContext
  void DeferReference(std::function<void(ReferenceResolver&)> resolve) override {
    // ReadFields sets the scope and location just before each field is read. They have moved on to
    // other fields by the time the callback runs, so both are stored with it.
    deferred_.push_back({std::move(resolve), currentScope_, location_});
  }
  // Only writes to the log, prefixed with the current field's place; the build is not failed by
  // it.
  void Unresolved(std::string_view message) override { LogError(location_, ": ", message); }
  Content* LoadContent() const override { return &world_.GetContent(); }

  // ReferenceResolver
  SceneObject* FindObject(std::string_view text, std::string& error) override {
    Scope& scope = *currentScope_;
    // Ids are looked up in the current scope alone. A scene cannot reach an id written inside a
    // template, but it can reach the id it gave to the instance node itself.
    if (!text.empty() && text[0] == '#') {
      auto it = scope.ids.find(std::string(text.substr(1)));
      if (it == scope.ids.end()) {
        error = "no object with id \"" + std::string(text.substr(1)) + "\"";
        return nullptr;
      }
      return it->second;
    }
    if (text.empty() || text[0] != '/') {
      error = "a reference is \"/Path/To/Object\" or \"#id\"";
      return nullptr;
    }
    const std::vector<PathSegment> segs = SplitObjectPath(text);
    SceneObject* found = nullptr;
    // For "/Room/Door" a template scope looks for Room among the children of its root, hence index
    // 0. A scene scope first picks the root object Room and walks on from index 1. A scene path
    // without segments finds nothing, as a scene has no single root.
    if (scope.isTemplate) {
      found = scope.templateRoot != nullptr ? WalkChildren(scope.templateRoot, segs, 0) : nullptr;
    } else if (!segs.empty()) {
      SceneObject* root = PickByName(*scope.sceneRoots, segs[0]);
      found = root != nullptr ? WalkChildren(root, segs, 1) : nullptr;
    }
    if (found == nullptr) error = "no object at that path";
    return found;
  }
  SceneObject* FindExternal(const Json& value) override {
    // Reads the {"external": [index, generation]} form that SaveContext writes for objects outside
    // the saved subtree. Any other shape gives null, and so does an id whose object is not a
    // SceneObject.
    const Json* ext = value.contains("external") ? &value["external"] : nullptr;
    if (ext == nullptr || !ext->is_array() || ext->size() != 2) return nullptr;
    const ObjectId id{(*ext)[0].get<std::uint32_t>(), (*ext)[1].get<std::uint32_t>()};
    return dynamic_cast<SceneObject*>(ResolveObject(id));
  }

 private:
  struct Deferred {
    std::function<void(ReferenceResolver&)> resolve;
    Scope* scope;
    std::string location;
  };

  // Throws away everything this build created (no hooks have run on any of it).
  void DiscardAll() {
    // Goes backwards, so the object created last is dropped first. The list holds top-level
    // objects only; reaching what hangs below them is left to DiscardConstruction.
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) world_.DiscardConstruction(**it);
    created_.clear();
    roots_.clear();
  }
  Result<std::vector<SceneObject*>> Fail(Error e) {
    DiscardAll();
    return e;
  }
  Result<SceneObject*> FailOne(Error e) {
    DiscardAll();
    return e;
  }

  // Runs after the last object has been created, so a reference may point to an object that comes
  // later in the file. Each callback gets back the scope and location it was deferred with, which
  // FindObject and Unresolved depend on.
  void ResolveAll() {
    for (Deferred& d : deferred_) {
      currentScope_ = d.scope;
      location_ = d.location;
      d.resolve(*this);
    }
    deferred_.clear();
  }

  // Gives for example "scenes/Hexagon.json:12: /Room/Lamp"; an empty object path is shown as "/".
  std::string Where(const Scope& scope, const Json& v, const std::string& objPath) const {
    return scope.doc->Where(v) + ": " + (objPath.empty() ? "/" : objPath);
  }

  // Sets one property of the object itself. BuildNode uses it for plain nodes and instances,
  // ApplyOverrides for keys that are not component types. A key it does not know is an error,
  // which is also how "set" on a node without "template" ends.
  Status ApplyObjectKey(SceneObject& o, const std::string& key, const Json& v, const Scope& scope,
                        const std::string& objPath) {
    auto bad = [&](const char* what) {
      return Error{Where(scope, v, objPath) + ": \"" + key + "\": " + what};
    };
    Vec3 vec{0};
    // Reached for template instances and overrides only; a plain node's name is used when the
    // object is created.
    if (key == "name") {
      if (!v.is_string()) return bad("expected a string");
      o.SetName(v.get<std::string>());
    } else if (key == "tag") {
      if (!v.is_string()) return bad("expected a string");
      o.SetTag(v.get<std::string>());
    } else if (key == "layer") {
      if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 31)
        return bad("expected a layer 0-31");
      o.SetLayer(v.get<int>());
    } else if (key == "active") {
      if (!v.is_boolean()) return bad("expected true or false");
      o.SetActive(v.get<bool>());
    } else if (key == "position" || key == "rotation" || key == "scale") {
      // Three floats are written starting at vec.x, so this relies on x, y and z lying next to
      // each other in Vec3. The values are local to the parent.
      Status s = field_detail::ReadFloats(v, &vec.x, 3, "[x, y, z]");
      if (!s) return bad(s.ErrorMessage().c_str());
      if (key == "position")
        o.GetTransform().SetLocalPosition(vec);
      else if (key == "rotation")
        o.GetTransform().SetLocalEulerAngles(vec);
      else
        o.GetTransform().SetLocalScale(vec);
    } else {
      return bad("unknown key");
    }
    return {};
  }

  // Fields read before a failing one stay changed. That does no harm because the error travels up
  // and the whole build is discarded.
  Status ReadFields(Component& c, const Json& fields, Scope& scope, const std::string& objPath,
                    bool skipType) {
    const TypeInfo& type = *c.Type();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      // In a "components" entry "type" sits beside the fields and was already used to pick the
      // component. In an override the type is the outer key, so skipType is false there and "type"
      // is looked up like any other field.
      if (skipType && it.key() == "type") continue;
      const std::string where = Where(scope, it.value(), objPath) + ": " + type.name + "." + it.key();
      if (it.key() == "enabled") {  // every component's own switch, not a registered field
        if (!it.value().is_boolean()) return Error{where + ": expected true or false"};
        c.SetEnabled(it.value().get<bool>());
        continue;
      }
      const FieldInfo* f = type.FindField(it.key());
      if (f == nullptr) return Error{where + ": unknown field"};
      // Must come before the read: a field that holds a reference calls DeferReference or
      // Unresolved, and both use these two members.
      currentScope_ = &scope;
      location_ = where;
      Status s = f->read(c, it.value(), *this);
      if (!s) return Error{where + ": " + s.ErrorMessage()};
    }
    return {};
  }

  Status AddComponents(SceneObject& o, const Json& list, Scope& scope, const std::string& objPath) {
    if (!list.is_array()) return Error{Where(scope, list, objPath) + ": \"components\" is a list"};
    for (const Json& cj : list) {
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
        return Error{Where(scope, cj, objPath) + ": a component needs \"type\""};
      }
      const std::string typeName = cj["type"].get<std::string>();
      const TypeInfo* type = TypeRegistry::Global().Find(typeName);
      if (type == nullptr)
        return Error{Where(scope, cj["type"], objPath) + ": unknown component type \"" + typeName + "\""};
      // A registered type without a factory can be found by name, but no component can be made
      // from it.
      if (!type->factory)
        return Error{Where(scope, cj["type"], objPath) + ": \"" + typeName + "\" is abstract"};
      // The component is added with its defaults first, so fields missing from the JSON are left
      // as they were.
      Component* c = o.AddComponent(*type);
      Status s = ReadFields(*c, cj, scope, objPath, true);
      if (!s) return s;
    }
    return {};
  }

  // Calls back into BuildNode with this object as the parent and its path as the prefix, in the
  // same scope. The first child that fails ends the list.
  Status AddChildren(SceneObject& o, const Json& list, Scope& scope, const std::string& objPath) {
    if (!list.is_array()) return Error{Where(scope, list, objPath) + ": \"children\" is a list"};
    for (const Json& child : list) {
      Result<SceneObject*> c = BuildNode(child, &o, scope, objPath);
      if (!c) return Error{c.ErrorMessage()};
    }
    return {};
  }

  // "set": {"relative/path": {"active": false, "Health": {"maxHealth": 50}}} on a template instance.
  Status ApplyOverrides(SceneObject& instance, const Json& set, Scope& scope, const std::string& objPath) {
    if (!set.is_object()) return Error{Where(scope, set, objPath) + ": \"set\" is an object of paths"};
    for (auto it = set.begin(); it != set.end(); ++it) {
      // An empty key means the instance's own root; any other key is a path relative to it.
      Transform* t = it.key().empty() ? &instance.GetTransform() : instance.GetTransform().Find(it.key());
      if (t == nullptr)
        return Error{Where(scope, it.value(), objPath) + ": no object \"" + it.key() + "\" in the template"};
      SceneObject& target = t->Owner();
      const std::string targetPath = objPath + (it.key().empty() ? "" : "/" + it.key());
      if (!it.value().is_object())
        return Error{Where(scope, it.value(), targetPath) + ": an override is an object"};
      for (auto kv = it.value().begin(); kv != it.value().end(); ++kv) {
        // A registered component type name takes precedence over an object key. With "Health"
        // registered, "Health" selects that component, while "active" goes on to ApplyObjectKey,
        // where a misspelt type name also ends as an unknown key.
        const TypeInfo* type = TypeRegistry::Global().Find(kv.key());
        if (type == nullptr) {
          Status s = ApplyObjectKey(target, kv.key(), kv.value(), scope, targetPath);
          if (!s) return s;
          continue;
        }
        Component* c = nullptr;
        // Types must match exactly, and of several components of one type only the first is
        // changed.
        for (const auto& comp : target.Components()) {
          if (comp->Type() == type) {
            c = comp.get();
            break;
          }
        }
        if (c == nullptr)
          return Error{Where(scope, kv.value(), targetPath) + ": the template has no " + kv.key() + " here"};
        if (!kv.value().is_object())
          return Error{Where(scope, kv.value(), targetPath) + ": fields of " + kv.key() + " are an object"};
        // The scope is that of the file holding the "set", so a "#id" or "/path" in an override
        // resolves in that file and not in the template.
        Status s = ReadFields(*c, kv.value(), scope, targetPath, false);
        if (!s) return s;
      }
    }
    return {};
  }

  // Creates the object for one node and everything below it. The scope says which file the node
  // was written in, and parentPath is used for messages only. On an error, objects made so far
  // remain until the public Build method discards them.
  Result<SceneObject*> BuildNode(const Json& node, SceneObject* parent, Scope& scope,
                                 const std::string& parentPath) {
    if (!node.is_object()) return Error{scope.doc->Where(node) + ": an object node is a JSON object"};
    SceneObject* o = nullptr;
    std::string objPath;
    if (node.contains("template")) {
      const Json& tn = node["template"];
      if (!tn.is_string()) return Error{scope.doc->Where(tn) + ": \"template\" is a template name"};
      if (templateDepth_ >= kMaxTemplateDepth)
        return Error{scope.doc->Where(tn) + ": templates nested too deep (does one include itself?)"};
      Result<std::shared_ptr<const TemplateDef>> def =
          world_.GetContent().FindTemplate(tn.get<std::string>());
      if (!def) return Error{scope.doc->Where(tn) + ": " + def.ErrorMessage()};
      // The template's nodes get a scope of their own, while the instance node's keys further down
      // keep using the outer one.
      Scope& inner = scopes_.emplace_back();
      inner.doc = &def.Value()->Document();
      inner.isTemplate = true;
      inner.sceneRoots = &roots_;
      ++templateDepth_;
      // The template's root takes the instance's place under parent with the values the template
      // gives it. The loop below then changes them, so the instance's keys win.
      Result<SceneObject*> built = BuildNode(def.Value()->Root(), parent, inner, parentPath);
      --templateDepth_;
      // Each level adds its own note while the error unwinds, so a fault three templates deep
      // lists the instances that led to it.
      if (!built)
        return Error{built.ErrorMessage() + " (in a copy of template \"" + tn.get<std::string>() + "\" at " +
                     scope.doc->Where(tn) + ")"};
      o = built.Value();
      objPath = parentPath + "/" + o->Name();
      for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        Status s;
        // "template" has been used already, "id" is handled at the end for both kinds of node, and
        // "comment" is ignored.
        if (key == "template" || key == "id" || key == "comment") continue;
        if (key == "set")
          s = ApplyOverrides(*o, it.value(), scope, objPath);
        else if (key == "components")
          s = AddComponents(*o, it.value(), scope, objPath);
        else if (key == "children")
          s = AddChildren(*o, it.value(), scope, objPath);
        else
          s = ApplyObjectKey(*o, key, it.value(), scope, objPath);
        // Keeps the messages of the keys that follow on the new name, for example "/Room/Lamp2"
        // after "/Room/Lamp".
        if (key == "name") objPath = parentPath + "/" + o->Name();
        if (!s) return Error{s.ErrorMessage()};
      }
    } else {
      std::string name = "Object";
      if (node.contains("name")) {
        if (!node["name"].is_string())
          return Error{scope.doc->Where(node["name"]) + ": \"name\" is a string"};
        name = node["name"].get<std::string>();
      }
      o = world_.CreateConstructing(name, parent);
      // Recorded before any key is applied, so that a failure in this very object still lets
      // DiscardAll find it.
      if (parent == outerParent_) created_.push_back(o);
      if (scope.isTemplate && scope.templateRoot == nullptr) scope.templateRoot = o;
      objPath = parentPath + "/" + name;
      for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        Status s;
        if (key == "name" || key == "id" || key == "comment") continue;
        if (key == "components")
          s = AddComponents(*o, it.value(), scope, objPath);
        else if (key == "children")
          s = AddChildren(*o, it.value(), scope, objPath);
        else
          s = ApplyObjectKey(*o, key, it.value(), scope, objPath);
        if (!s) return Error{s.ErrorMessage()};
      }
    }
    // Registered only after the children are done, which is early enough because references wait
    // for ResolveAll. If an id is repeated within a scope, the one registered last is kept.
    if (node.contains("id")) {
      if (!node["id"].is_string()) return Error{scope.doc->Where(node["id"]) + ": \"id\" is a string"};
      scope.ids[node["id"].get<std::string>()] = o;
    }
    return o;
  }

  World& world_;
  std::vector<std::shared_ptr<const JsonDocument>> docs_;
  // A deque, because adding at the end leaves existing elements in place. BuildNode holds a Scope&
  // while nested templates add more scopes, and each Deferred stores a Scope*; a growing vector
  // would leave both dangling.
  std::deque<Scope> scopes_;
  std::vector<SceneObject*> roots_;
  std::vector<Deferred> deferred_;
  Scope* currentScope_ = nullptr;
  std::string location_;
  SceneObject* outerParent_ = nullptr;  ///< where this build attaches its top-level objects
  std::vector<SceneObject*> created_;   ///< top-level objects, in creation order
  int templateDepth_ = 0;
};

// Writes references as paths inside the saved subtree, or as external ids.
class SaveContext final : public WriteContext {
 public:
  // The root marks the border of the saved subtree and must outlive this context, which holds only
  // a reference to it.
  explicit SaveContext(SceneObject& root) : root_(root) {}
  Json ObjectReference(const SceneObject* object) override {
    if (object == nullptr) return nullptr;
    if (object->GetTransform().IsChildOf(root_.GetTransform())) {
      // Collects the objects from the target up to, but not including, the root, then writes them
      // in reverse. An empty chain is the root itself and becomes "/".
      std::vector<const SceneObject*> chain;
      for (const Transform* t = &object->GetTransform(); t != &root_.GetTransform(); t = t->Parent()) {
        chain.push_back(&t->Owner());
      }
      std::string path;
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const SceneObject* o = *it;
        path += "/" + o->Name();
        const Transform* parent = o->GetTransform().Parent();
        // An index is added only when siblings share the name. With children Lamp, Lamp and Door,
        // the second Lamp has index 1 out of 2 and becomes "Lamp[1]", while Door stays "Door".
        int same = 0;
        int index = 0;
        for (const Transform* s : parent->Children()) {
          if (s->Owner().Name() != o->Name()) continue;
          if (&s->Owner() == o) index = same;
          ++same;
        }
        if (same > 1) path += "[" + std::to_string(index) + "]";
      }
      return path.empty() ? "/" : path;
    }
    // Outside the subtree there is no path to write, so the object's runtime id is stored;
    // FindExternal expects the index first and the generation second.
    return Json{{"external", Json::array({object->Id().index, object->Id().generation})}};
  }

 private:
  SceneObject& root_;
};

// Writes the keys that BuildNode reads, so the result can be built again. Components and children
// waiting to be destroyed are left out, and the transform is saved as local values.
Json SaveNode(SceneObject& o, SaveContext& ctx) {
  Json node = Json::object();
  node["name"] = o.Name();
  node["tag"] = o.Tag();
  node["layer"] = o.Layer();
  node["active"] = o.ActiveSelf();
  const Transform& t = o.GetTransform();
  node["position"] = Json::array({t.LocalPosition().x, t.LocalPosition().y, t.LocalPosition().z});
  const Vec3 e = t.LocalEulerAngles();
  node["rotation"] = Json::array({e.x, e.y, e.z});
  node["scale"] = Json::array({t.LocalScale().x, t.LocalScale().y, t.LocalScale().z});
  Json components = Json::array();
  for (const auto& c : o.Components()) {
    if (c->IsDestroyPending()) continue;
    // Without type information there is neither a name to write nor a list of fields to go
    // through.
    if (c->Type() == nullptr) {
      LogWarning("copy of ", o.Path(), ": a component of an unregistered type is left out");
      continue;
    }
    Json cj = Json::object();
    cj["type"] = c->Type()->name;
    cj["enabled"] = c->Enabled();
    for (const FieldInfo* f : c->Type()->AllFields()) cj[f->name] = f->write(*c, ctx);
    components.push_back(std::move(cj));
  }
  if (!components.empty()) node["components"] = std::move(components);
  Json children = Json::array();
  for (Transform* child : t.Children()) {
    if (!child->Owner().IsDestroyPending()) children.push_back(SaveNode(child->Owner(), ctx));
  }
  if (!children.empty()) node["children"] = std::move(children);
  return node;
}

}  // namespace

// A failed lookup is logged and gives a reference with the name but no definition, which
// BuildTemplate later refuses with an error.
TemplateRef FindTemplate(Content& content, std::string_view name) {
  Result<std::shared_ptr<const TemplateDef>> def = content.FindTemplate(name);
  if (!def) {
    LogError(def.ErrorMessage());
    return {std::string(name), nullptr};
  }
  return {std::string(name), def.Take()};
}

Status FieldTraits<TemplateRef>::Read(TemplateRef& f, const Json& v, ReadContext& ctx) {
  // Reset first, so null clears whatever the field held before.
  f = {};
  if (v.is_null()) return {};
  if (!v.is_string()) return Error{"expected a template name or null"};
  f.name = v.get<std::string>();
  Content* content = ctx.LoadContent();
  if (content == nullptr) {
    // Only a value of the wrong JSON type is an error. When the template cannot be found, the
    // problem is reported, the name is kept with a null definition, and the load goes on.
    ctx.Unresolved("template \"" + f.name + "\": nothing here to find templates in");
    return {};
  }
  Result<std::shared_ptr<const TemplateDef>> def = content->FindTemplate(f.name);
  if (!def) {
    ctx.Unresolved(def.ErrorMessage());
    return {};
  }
  f.def = def.Take();
  return {};
}

namespace {

/// A scene file's name in messages: its path under the content root, or the path as given.
std::string SceneSource(const Content& content, const std::string& path) {
  // With root "content", "content/scenes/Hexagon.json" becomes "scenes/Hexagon.json". The slash in
  // the test keeps a folder such as "content2" from matching.
  const std::string& root = content.Root();
  return path.rfind(root + "/", 0) == 0 ? path.substr(root.size() + 1) : path;
}

}  // namespace

Result<std::vector<SceneObject*>> BuildSceneFromFile(World& world, const std::string& path) {
  Loader loader(world);
  // A document left by ParseSceneAhead for this path is used directly, without reading the scene
  // file again.
  if (std::shared_ptr<const JsonDocument> ahead = world.GetContent().TakeParsedScene(path))
    return loader.BuildScene(std::move(ahead));
  Result<std::shared_ptr<const JsonDocument>> doc =
      LoadJsonDocument(path, SceneSource(world.GetContent(), path));
  if (!doc) return Error{doc.ErrorMessage()};
  return loader.BuildScene(doc.Take());
}

// Does the parsing for a scene without creating any objects: it looks up the templates the scene
// may use, and those they use in turn, then hands the scene document to the content.
void ParseSceneAhead(Content& content, const std::string& path) {
  Result<std::shared_ptr<const JsonDocument>> doc = LoadJsonDocument(path, SceneSource(content, path));
  // Ends quietly with nothing kept, so that BuildSceneFromFile loads the file itself and returns
  // the error to its caller.
  if (!doc) return;
  // A template is named by a string; any string that is a template file's name is parsed (one named by
  // chance costs a parse, nothing more).
  std::set<std::string, std::less<>> names;
  // With an error code, a missing templates folder gives an empty listing instead of an exception.
  // Subfolders are not searched, and "Door.json" counts as the name "Door".
  std::error_code ec;
  for (const auto& file : std::filesystem::directory_iterator(content.Root() + "/templates", ec)) {
    if (file.path().extension() == ".json") names.insert(file.path().stem().string());
  }
  // Each name is followed once, so templates that include each other do not keep the loop going.
  std::set<std::string, std::less<>> parsed;
  std::vector<const Json*> pending{&doc.Value()->root};
  std::vector<std::shared_ptr<const TemplateDef>> found;  // keeps the documents pending points into
  // Uses a list of pending values in place of recursion. Only values are visited, so an object key
  // that equals a template's name does not count.
  while (!pending.empty()) {
    const Json& j = *pending.back();
    pending.pop_back();
    if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      if (names.contains(s) && parsed.insert(s).second) {
        // A template that fails to load is passed over here; the error comes up again when a build
        // asks for it.
        if (Result<std::shared_ptr<const TemplateDef>> t = content.FindTemplate(s)) {
          found.push_back(t.Take());
          pending.push_back(&found.back()->Root());
        }
      }
    } else if (j.is_structured()) {
      for (const Json& child : j) pending.push_back(&child);
    }
  }
  // Taken last, because the pending pointers lead into this document until the loop has ended.
  content.KeepParsedScene(path, doc.Take());
}

Result<std::vector<SceneObject*>> BuildSceneFromText(World& world, std::string_view json,
                                                     std::string_view source) {
  Result<std::shared_ptr<const JsonDocument>> doc = ParseJsonDocument(json, std::string(source));
  if (!doc) return Error{doc.ErrorMessage()};
  Loader loader(world);
  return loader.BuildScene(doc.Take());
}

Result<SceneObject*> BuildFromTemplate(World& world, const TemplateRef& templ, SceneObject* parent) {
  Loader loader(world);
  return loader.BuildTemplate(templ, parent);
}

// References to objects inside the original's subtree are saved as paths and so lead to the
// matching place in the copy. References to objects outside it are saved as ids and keep pointing
// to the same live objects.
Result<SceneObject*> BuildClone(World& world, SceneObject& original, SceneObject* parent) {
  SaveContext ctx(original);
  const Json node = SaveNode(original, ctx);
  Loader loader(world);
  Result<SceneObject*> built = loader.BuildFromJson(node, parent);
  // The saved transform is local to the original's parent. An original at local (1, 0, 0) under an
  // unrotated, unscaled parent at (10, 0, 0) would land at (1, 0, 0) without a parent, so the
  // world position (11, 0, 0) is set instead. Scale stays the local one.
  if (built && parent == nullptr) {
    built.Value()->GetTransform().SetPositionAndRotation(original.GetTransform().Position(),
                                                         original.GetTransform().Rotation());
  }
  return built;
}

// References that leave the subtree are written as runtime ids, which mean something only while
// those objects live.
Json SaveObject(SceneObject& root) {
  SaveContext ctx(root);
  return SaveNode(root, ctx);
}

// "scenes/Hexagon.json" gives "Hexagon"; only the last extension is removed.
std::string SceneNameFromPath(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace engine
