/*
 * Turns the JSON of an animator into a definition whose names have become indices, or into an
 * error at the first field that breaks a rule. FromText and Load differ only in where the document
 * comes from; both end in FromDocument, which reads the parameters first, then each layer's
 * states, then its transitions. That order matters because transitions resolve their names against
 * the lists read before them. The definition is built only after the last layer has passed, so a
 * failing document never yields a half-filled one.
 */
#include "engine/anim/animator_controller.h"

#include <initializer_list>

#include "engine/anim/animation_clip.h"
#include "engine/base/str.h"
#include "engine/scene/content.h"
#include "engine/scene/json_document.h"
#include "engine/scene/json_reader.h"

namespace engine {

namespace {

// The reads of one object of an animator file, `r` placed at it (its Place() is what the messages call it).

/// Fails on a key that is not in `known`.
Status CheckKeys(const JsonReader& r, std::initializer_list<const char*> known) {
  // Without this check a misspelt optional key would go unnoticed: "wieght" in a layer is reported
  // here, while ReadNumber would just find no "weight" and keep the default.
  for (auto it = r.Value().begin(); it != r.Value().end(); ++it) {
    bool found = false;
    for (const char* k : known) found = found || it.key() == k;
    if (!found) return Error{r.Where(it.value()) + ": unknown field \"" + it.key() + "\" in " + r.Place()};
  }
  return {};
}

// A missing key succeeds and leaves `out` untouched, so the member defaults of the definition
// structs are also the defaults of the format: a transition without "duration" keeps 0.1 s.
Status ReadNumber(const JsonReader& r, const char* key, float lo, float hi, float& out) {
  if (!r.Has(key)) return {};
  const Json& v = r.At(key);
  if (!JsonReader::ToFloat(v, lo, hi, out)) {
    return Error{r.Where(v) + ": " + r.Place() + "." + key + " must be a number in " + Cat(lo, "..", hi)};
  }
  return {};
}

// Leaves `out` alone when the key is missing, like ReadNumber; a caller that requires the key has
// to test for it, as ReadTransitions does for "is".
Status ReadBool(const JsonReader& r, const char* key, bool& out) {
  if (!r.Has(key)) return {};
  if (!r.At(key).is_boolean())
    return Error{r.Where(r.At(key)) + ": " + r.Place() + "." + key + " must be true or false"};
  out = r.At(key).get<bool>();
  return {};
}

// Unlike the other two readers, this one makes its key mandatory. The error points at the whole
// object, since the key itself may not exist.
Status ReadName(const JsonReader& r, const char* key, std::string& out) {
  if (!r.Has(key) || !r.At(key).is_string() || r.At(key).get<std::string>().empty()) {
    return Error{r.Where(r.Value()) + ": " + r.Place() + " needs \"" + key + "\": a name"};
  }
  out = r.At(key).get<std::string>();
  return {};
}

// The position of a parameter in `out` is the index that conditions store, so the order of the
// file is kept.
Status ReadParameters(const JsonDocument& doc, const Json& root, std::vector<AnimatorParameterDef>& out) {
  if (!root.contains("parameters")) return {};
  const Json& list = root["parameters"];
  if (!list.is_array()) return Error{doc.Where(list) + ": parameters must be a list"};
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& p = list[i];
    const std::string what = "parameters[" + std::to_string(i) + "]";
    if (!p.is_object()) return Error{doc.Where(p) + ": " + what + " must be an object"};
    const JsonReader in(doc, p, what);
    if (Status s = CheckKeys(in, {"name", "type", "default"}); !s) return s;
    AnimatorParameterDef def;
    if (Status s = ReadName(in, "name", def.name); !s) return s;
    // A missing or non-string type matches neither name below and ends in the same error as an
    // unknown one; no type is assumed.
    const std::string type = p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "";
    if (type == "bool") {
      def.type = AnimatorParameterType::Bool;
    } else if (type == "trigger") {
      def.type = AnimatorParameterType::Trigger;
    } else {
      return Error{doc.Where(p) + ": " + what + ".type must be \"bool\" or \"trigger\""};
    }
    if (Status s = ReadBool(in, "default", def.defaultValue); !s) return s;
    // Names must be unique because everything refers to them by name: FindParameter returns the
    // first match, while the search in ReadTransitions keeps the last, so a duplicate would give
    // two different indices.
    for (const AnimatorParameterDef& other : out) {
      if (other.name == def.name)
        return Error{doc.Where(p) + ": parameter \"" + def.name + "\" defined twice"};
    }
    out.push_back(std::move(def));
  }
  return {};
}

// During ReadStates this sees only the states added so far, which lets it serve as the duplicate
// check there; afterwards it resolves names against the full list.
int FindStateIn(const AnimatorLayerDef& layer, std::string_view name) {
  for (std::size_t i = 0; i < layer.states.size(); ++i) {
    if (layer.states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

Status ReadStates(const JsonDocument& doc, const Json& lj, const std::string& what, Content& content,
                  AnimatorLayerDef& layer) {
  const Json* states = lj.contains("states") ? &lj["states"] : nullptr;
  // An empty list is refused so that the default state 0 is a valid index in every parsed layer.
  if (states == nullptr || !states->is_array() || states->empty()) {
    return Error{doc.Where(lj) + ": " + what + " needs \"states\": a list of at least one state"};
  }
  for (std::size_t i = 0; i < states->size(); ++i) {
    const Json& sj = (*states)[i];
    const std::string sw = what + ".states[" + std::to_string(i) + "]";
    if (!sj.is_object()) return Error{doc.Where(sj) + ": " + sw + " must be an object"};
    const JsonReader in(doc, sj, sw);
    if (Status s = CheckKeys(in, {"name", "clip", "speed"}); !s) return s;
    AnimatorStateDef state;
    if (Status s = ReadName(in, "name", state.name); !s) return s;
    if (FindStateIn(layer, state.name) >= 0)
      return Error{doc.Where(sj) + ": state \"" + state.name + "\" defined twice"};
    // An explicit null counts as no clip, the same as leaving the key out.
    if (sj.contains("clip") && !sj["clip"].is_null()) {
      if (!sj["clip"].is_string())
        return Error{doc.Where(sj["clip"]) + ": " + sw + ".clip must be a clip name"};
      Result<std::shared_ptr<const AnimationClip>> clip =
          content.FindAsset<AnimationClip>(sj["clip"].get<std::string>());
      // A clip that cannot be found fails the whole animator, not just this state.
      if (!clip) return Error{doc.Where(sj["clip"]) + ": " + sw + ": " + clip.ErrorMessage()};
      state.clip = clip.Take();
    }
    const float maxSpeed = AnimatorController::kMaxSpeed;
    // Negative rates are accepted, down to -100; without "speed" the state keeps 1.
    if (Status s = ReadNumber(in, "speed", -maxSpeed, maxSpeed, state.speed); !s) return s;
    layer.states.push_back(std::move(state));
  }
  // Resolved after the loop because the default may name any state of the list. With states "idle"
  // and "run", "default": "run" gives 1. Only a missing key means state 0; an unknown name or a
  // non-string gives -1 and is refused.
  layer.defaultState = 0;
  if (lj.contains("default")) {
    const Json& d = lj["default"];
    const int index = d.is_string() ? FindStateIn(layer, d.get<std::string>()) : -1;
    if (index < 0) return Error{doc.Where(d) + ": " + what + ".default must name one of its states"};
    layer.defaultState = index;
  }
  return {};
}

// Needs the layer's states and the parameters complete, since it stores positions in both lists;
// adding, removing or reordering entries afterwards would make those positions point elsewhere.
Status ReadTransitions(const JsonDocument& doc, const Json& lj, const std::string& what,
                       const std::vector<AnimatorParameterDef>& parameters, AnimatorLayerDef& layer) {
  if (!lj.contains("transitions")) return {};
  const Json& list = lj["transitions"];
  if (!list.is_array()) return Error{doc.Where(list) + ": " + what + ".transitions must be a list"};
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& tj = list[i];
    const std::string tw = what + ".transitions[" + std::to_string(i) + "]";
    if (!tj.is_object()) return Error{doc.Where(tj) + ": " + tw + " must be an object"};
    const JsonReader in(doc, tj, tw);
    if (Status s = CheckKeys(in, {"from", "to", "when", "duration", "exitTime", "canRestart"}); !s) return s;
    AnimatorTransitionDef t;
    std::string from, to;
    if (Status s = ReadName(in, "from", from); !s) return s;
    if (Status s = ReadName(in, "to", to); !s) return s;
    // kAnyState is -1, the same value a failed search returns, so the check below has to look at
    // the text again to tell the wildcard from an unknown state. "to" has no wildcard, so there -1
    // is simply an error.
    t.from = from == "*" ? AnimatorTransitionDef::kAnyState : FindStateIn(layer, from);
    if (from != "*" && t.from < 0)
      return Error{doc.Where(tj["from"]) + ": " + tw + ": no state \"" + from + "\" in the layer"};
    t.to = FindStateIn(layer, to);
    if (t.to < 0) return Error{doc.Where(tj["to"]) + ": " + tw + ": no state \"" + to + "\" in the layer"};
    if (Status s = ReadNumber(in, "duration", 0, AnimatorController::kMaxDuration, t.duration); !s) return s;
    if (Status s = ReadNumber(in, "exitTime", 0, 1000, t.exitTime); !s) return s;
    if (Status s = ReadBool(in, "canRestart", t.canRestart); !s) return s;
    if (tj.contains("when")) {
      const Json& when = tj["when"];
      if (!when.is_array()) return Error{doc.Where(when) + ": " + tw + ".when must be a list of conditions"};
      for (const Json& cj : when) {
        if (!cj.is_object()) return Error{doc.Where(cj) + ": " + tw + ": a condition is an object"};
        const JsonReader condition(doc, cj, tw + ".when");
        if (Status s = CheckKeys(condition, {"parameter", "is"}); !s) return s;
        std::string name;
        if (Status s = ReadName(condition, "parameter", name); !s) return s;
        AnimatorCondition c;
        // The struct's default index 0 would pass for a real parameter, so it starts at -1 to make
        // a failed search visible. The loop needs no early exit because the names are unique.
        c.parameter = -1;
        for (std::size_t p = 0; p < parameters.size(); ++p) {
          if (parameters[p].name == name) c.parameter = static_cast<int>(p);
        }
        if (c.parameter < 0) return Error{doc.Where(cj) + ": " + tw + ": no parameter \"" + name + "\""};
        const bool isTrigger =
            parameters[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger;
        // A bool must say which value it waits for, while a trigger can only be waited on to be
        // set, so "is" is required for the one and refused for the other.
        if (cj.contains("is")) {
          if (isTrigger)
            return Error{doc.Where(cj) + ": " + tw + ": trigger \"" + name + "\" takes no \"is\""};
          if (Status s = ReadBool(condition, "is", c.value); !s) return s;
        } else if (!isTrigger) {
          return Error{doc.Where(cj) + ": " + tw + ": bool \"" + name + "\" needs \"is\": true or false"};
        }
        t.conditions.push_back(c);
      }
    }
    // ReadNumber accepts no exitTime below 0, so a negative one here means the key was absent. A
    // transition with neither, including one with an empty "when" list, would have nothing to wait
    // for.
    if (t.conditions.empty() && t.exitTime < 0) {
      return Error{doc.Where(tj) + ": " + tw + " needs conditions (\"when\") or an \"exitTime\""};
    }
    layer.transitions.push_back(std::move(t));
  }
  return {};
}

}  // namespace

// Stores the lists without checking them. The index rules are kept by the readers above, so code
// that builds a definition directly must keep its state and parameter indices in range itself.
AnimatorController::AnimatorController(std::string name, std::vector<AnimatorParameterDef> parameters,
                                       std::vector<AnimatorLayerDef> layers)
    : name_(std::move(name)), parameters_(std::move(parameters)), layers_(std::move(layers)) {}

int AnimatorController::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    if (parameters_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// A layer out of range gives the same -1 as an unknown name, so callers need no range check of
// their own.
int AnimatorController::FindState(int layer, std::string_view name) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return -1;
  return FindStateIn(layers_[static_cast<std::size_t>(layer)], name);
}

Result<std::shared_ptr<const AnimatorController>> AnimatorController::FromDocument(const JsonDocument& doc,
                                                                                   std::string name,
                                                                                   Content& content) {
  const Json& root = doc.root;
  if (!root.is_object()) return Error{doc.Where(root) + ": an animator is an object with \"layers\""};
  // The helpers return a Status and this function a Result, so each failure is passed on by
  // wrapping its message in a new Error.
  if (Status s = CheckKeys(JsonReader(doc, root, "the animator"), {"parameters", "layers"}); !s)
    return Error{s.ErrorMessage()};
  std::vector<AnimatorParameterDef> parameters;
  if (Status s = ReadParameters(doc, root, parameters); !s) return Error{s.ErrorMessage()};
  const Json* layersJson = root.contains("layers") ? &root["layers"] : nullptr;
  // A missing, non-list, empty or too long "layers" shares one error; with kMaxLayers at 8, a
  // ninth layer is refused.
  if (layersJson == nullptr || !layersJson->is_array() || layersJson->empty() ||
      layersJson->size() > static_cast<std::size_t>(kMaxLayers)) {
    return Error{doc.Where(root) + ": an animator needs \"layers\": a list of 1.." + Cat(kMaxLayers) +
                 " layers"};
  }
  std::vector<AnimatorLayerDef> layers;
  for (std::size_t i = 0; i < layersJson->size(); ++i) {
    const Json& lj = (*layersJson)[i];
    const std::string what = "layers[" + std::to_string(i) + "]";
    if (!lj.is_object()) return Error{doc.Where(lj) + ": " + what + " must be an object"};
    const JsonReader in(doc, lj, what);
    if (Status s = CheckKeys(in, {"name", "weight", "mask", "default", "states", "transitions"}); !s) {
      return Error{s.ErrorMessage()};
    }
    AnimatorLayerDef layer;
    // The name is optional and a non-string one is not an error: the layer is then called by its
    // place, such as "layers[1]".
    layer.name = lj.contains("name") && lj["name"].is_string() ? lj["name"].get<std::string>() : what;
    if (Status s = ReadNumber(in, "weight", 0, 1, layer.weight); !s) return Error{s.ErrorMessage()};
    if (lj.contains("mask")) {
      const Json& mask = lj["mask"];
      if (!mask.is_array())
        return Error{doc.Where(mask) + ": " + what + ".mask must be a list of bone names"};
      // Only the form of the names is checked, as no skeleton is known here; a bone that does not
      // exist passes.
      for (const Json& m : mask) {
        if (!m.is_string() || m.get<std::string>().empty()) {
          return Error{doc.Where(m) + ": " + what + ".mask must be a list of bone names"};
        }
        layer.mask.push_back(m.get<std::string>());
      }
    }
    if (Status s = ReadStates(doc, lj, what, content, layer); !s) return Error{s.ErrorMessage()};
    // Must follow ReadStates, which fills the states that "from" and "to" are looked up in.
    if (Status s = ReadTransitions(doc, lj, what, parameters, layer); !s) return Error{s.ErrorMessage()};
    layers.push_back(std::move(layer));
  }
  return std::make_shared<const AnimatorController>(std::move(name), std::move(parameters),
                                                    std::move(layers));
}

Result<std::shared_ptr<const AnimatorController>> AnimatorController::FromText(std::string_view json,
                                                                               std::string name,
                                                                               Content& content) {
  // The message label is built from `name` before the name is moved away below. `doc` keeps the
  // parsed document alive while FromDocument reads it by reference.
  Result<std::shared_ptr<const JsonDocument>> doc = ParseJsonDocument(json, "animator " + name);
  if (!doc) return Error{doc.ErrorMessage()};
  return FromDocument(*doc.Value(), std::move(name), content);
}

Result<std::shared_ptr<const AnimatorController>> AnimatorController::Load(Content& content,
                                                                           std::string_view name) {
  // The name becomes part of a path, so separators and ".." are refused before any file is opened:
  // "boss/walk" fails, and so does "a..b".
  if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
      name.find("..") != std::string_view::npos) {
    return Error{"animator name \"" + std::string(name) + "\" is not a plain name"};
  }
  const std::string file = "animators/" + std::string(name) + ".json";
  // The full path opens the file, while the path relative to the content root is passed along
  // separately.
  Result<std::shared_ptr<const JsonDocument>> doc = LoadJsonDocument(content.Root() + "/" + file, file);
  if (!doc) return Error{"animator \"" + std::string(name) + "\": " + doc.ErrorMessage()};
  return FromDocument(*doc.Value(), std::string(name), content);
}

}  // namespace engine
