/*
 * Plays an AnimatorController on the bones below its object: parameters drive state changes per
 * layer, and the layers' clips are blended and written to the transforms. Evaluate runs the steps
 * in a fixed order: EnsureRuntime rebuilds the state if the controller changed, Bind resolves bone
 * names, AdvanceLayer moves clocks and takes transitions, and ApplyPose blends and writes. Calls
 * such as SetTrigger, Play or CrossFade only change stored state, so their effect shows at the
 * next Evaluate. Parameter, layer and state indices belong to def_, so methods that use them go
 * through EnsureRuntime first.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_system.h"
#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {

namespace {

/// Below `root` (not `root` itself), depth first in child order; active objects are preferred.
SceneObject* FindBone(SceneObject& root, std::string_view name) {
  // A name with a slash is a path from root and names one place, so the preference for active
  // objects does not apply.
  if (name.find('/') != std::string_view::npos) {
    Transform* t = root.GetTransform().Find(name);
    return t != nullptr ? &t->Owner() : nullptr;
  }
  // The first match of each kind is kept; the inactive one serves only when no active object has
  // the name.
  SceneObject* active = nullptr;
  SceneObject* inactive = nullptr;
  root.ForEachInSubtree([&](SceneObject& o) {
    if (&o == &root || o.Name() != name) return;
    if (o.ActiveInHierarchy()) {
      if (active == nullptr) active = &o;
    } else if (inactive == nullptr) {
      inactive = &o;
    }
  });
  return active != nullptr ? active : inactive;
}

}  // namespace

std::string Animator::Label() const { return Cat("Animator on ", Object().Path()); }

void Animator::OnEnable() { GetWorld().System<AnimatorSystem>().Add(this); }

void Animator::OnDisable() {
  if (AnimatorSystem* system = GetWorld().FindSystem<AnimatorSystem>()) system->Remove(this);
}

// A definition set here takes precedence over the controller field, and null falls back to that
// field. Setting the definition already in use keeps the running states, since EnsureRuntime
// compares pointers.
void Animator::SetController(std::shared_ptr<const AnimatorController> definition) {
  override_ = std::move(definition);
  EnsureRuntime();
}

// Rebuilds the runtime state when the wanted definition differs from the one it was built for, and
// returns whether there is a controller at all. A change resets parameters, current states, fades
// and weights, and clears bound_ because the track tables belong to the old definition.
bool Animator::EnsureRuntime() const {
  const std::shared_ptr<const AnimatorController>& wanted =
      override_ != nullptr ? override_ : controller.asset;
  if (wanted == def_) return def_ != nullptr;
  def_ = wanted;
  bound_ = false;
  parameters_.clear();
  layers_.clear();
  if (def_ == nullptr) return false;
  for (const AnimatorParameterDef& p : def_->Parameters()) {
    // Only a bool takes its default; a trigger starts unset.
    parameters_.push_back(p.type == AnimatorParameterType::Bool && p.defaultValue ? 1 : 0);
  }
  for (const AnimatorLayerDef& l : def_->Layers()) {
    LayerState s;
    s.state = l.defaultState;
    s.weight = l.weight;
    layers_.push_back(s);
  }
  return true;
}

// ---- parameters
// ---------------------------------------------------------------------------------------------

int Animator::ParameterIndex(std::string_view name, const char* action) const {
  // Returns -1 after a warning when the controller or the parameter is absent, so callers can
  // simply return. An index of 0 or more also promises that def_ is set and that parameters_ has
  // that entry.
  if (!EnsureRuntime()) {
    LogWarning(Label(), " has no controller: ", action, " \"", name, "\" ignored");
    return -1;
  }
  const int index = def_->FindParameter(name);
  if (index < 0)
    LogWarning(Label(), ": no parameter \"", name, "\" in controller ", def_->Name(), " (", action, ")");
  return index;
}

void Animator::SetBool(std::string_view parameter, bool value) {
  const int i = ParameterIndex(parameter, "SetBool");
  if (i < 0) return;
  if (def_->Parameters()[static_cast<std::size_t>(i)].type != AnimatorParameterType::Bool) {
    LogWarning(Label(), ": parameter \"", parameter, "\" is a trigger, not a bool");
    return;
  }
  parameters_[static_cast<std::size_t>(i)] = value ? 1 : 0;
}

bool Animator::GetBool(std::string_view parameter) const {
  const int i = ParameterIndex(parameter, "GetBool");
  return i >= 0 && parameters_[static_cast<std::size_t>(i)] != 0;
}

void Animator::SetTrigger(const std::string& parameter) {
  const int i = ParameterIndex(parameter, "SetTrigger");
  if (i < 0) return;
  if (def_->Parameters()[static_cast<std::size_t>(i)].type != AnimatorParameterType::Trigger) {
    LogWarning(Label(), ": parameter \"", parameter, "\" is a bool, not a trigger");
    return;
  }
  // The trigger stays set across frames until a transition that tests it is taken, ResetTrigger
  // clears it or the controller changes.
  parameters_[static_cast<std::size_t>(i)] = 1;
}

void Animator::ResetTrigger(const std::string& parameter) {
  const int i = ParameterIndex(parameter, "ResetTrigger");
  if (i >= 0 && def_->Parameters()[static_cast<std::size_t>(i)].type == AnimatorParameterType::Trigger) {
    parameters_[static_cast<std::size_t>(i)] = 0;
  }
}

bool Animator::IsTriggerSet(std::string_view parameter) const {
  const int i = ParameterIndex(parameter, "IsTriggerSet");
  return i >= 0 && parameters_[static_cast<std::size_t>(i)] != 0;
}

// ---- layers and states
// --------------------------------------------------------------------------------------

int Animator::LayerCount() const { return EnsureRuntime() ? static_cast<int>(layers_.size()) : 0; }

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer < 0 || layer >= LayerCount()) {
    LogWarning(Label(), ": no layer ", layer, " (it has ", LayerCount(), ")");
    return;
  }
  // Checked before the clamp because std::clamp would let NaN through, and NaN would then spoil
  // the blend.
  if (!std::isfinite(weight)) {
    LogWarning(Label(), ": layer ", layer, " weight must be a finite number");
    return;
  }
  layers_[static_cast<std::size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::GetLayerWeight(int layer) const {
  if (layer < 0 || layer >= LayerCount()) return 0;
  return layers_[static_cast<std::size_t>(layer)].weight;
}

// A negative layer searches all layers and returns the first that has the state; otherwise only
// the given one is searched. With three layers, -1 tries 0, 1 and 2, while 1 tries just 1.
int Animator::LayerOf(std::string_view state, int layer, const char* action) const {
  if (!EnsureRuntime()) {
    LogWarning(Label(), " has no controller: ", action, " \"", state, "\" ignored");
    return -1;
  }
  const int count = static_cast<int>(layers_.size());
  if (layer >= count) {
    LogWarning(Label(), ": no layer ", layer, " (it has ", count, ")");
    return -1;
  }
  for (int l = layer < 0 ? 0 : layer; l < (layer < 0 ? count : layer + 1); ++l) {
    if (def_->FindState(l, state) >= 0) return l;
  }
  LogWarning(Label(), ": no state \"", state, "\" in controller ", def_->Name(), " (", action, ")");
  return -1;
}

void Animator::Play(const std::string& state) { Play(state, -1); }

// A hard cut: any running fade is dropped, and naming the current state restarts it from 0.
void Animator::Play(std::string_view state, int layer) {
  const int l = LayerOf(state, layer, "Play");
  if (l < 0) return;
  LayerState& s = layers_[static_cast<std::size_t>(l)];
  s.state = def_->FindState(l, state);
  s.time = 0;
  s.fading = false;
}

void Animator::CrossFade(std::string_view state, float seconds, int layer) {
  const int l = LayerOf(state, layer, "CrossFade");
  if (l < 0) return;
  // A duration that is not finite becomes 0, which StartFade treats as an immediate cut.
  StartFade(l, def_->FindState(l, state), std::isfinite(seconds) ? seconds : 0);
}

std::string_view Animator::CurrentStateName(int layer) const {
  if (layer < 0 || layer >= LayerCount()) return {};
  const LayerState& s = layers_[static_cast<std::size_t>(layer)];
  return def_->Layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(s.state)].name;
}

// Not wrapped for loops: 5 s into a 2 s clip gives 2.5, so the whole part counts finished rounds.
// A state without a clip, or with a single pose, counts as finished (1), which lets an exit time
// of up to 1 pass at once.
float Animator::NormalizedTime(int layer) const {
  if (layer < 0 || layer >= LayerCount()) return 0;
  const LayerState& s = layers_[static_cast<std::size_t>(layer)];
  const AnimationClip* clip =
      def_->Layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(s.state)].clip.get();
  if (clip == nullptr || clip->Length() <= 0) return 1.0f;
  return s.time / clip->Length();
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < LayerCount() && layers_[static_cast<std::size_t>(layer)].fading;
}

// ---- evaluation
// ---------------------------------------------------------------------------------------------

void Animator::StartFade(int layer, int state, float seconds) {
  LayerState& s = layers_[static_cast<std::size_t>(layer)];
  // Cutting here also keeps fadeDuration above 0 whenever fading is set; ApplyPose divides by it.
  if (seconds <= 0) {
    s.state = state;
    s.time = 0;
    s.fading = false;
    return;
  }
  // The size check covers a fade interrupted before the first Bind, when layerOut_ has no entry
  // for the layer yet. If A is fading to B and C is requested, the A/B mix last shown is what C
  // fades from.
  if (s.fading) {
    // Interrupted: fade on from the pose the layer showed last, frozen.
    if (layer < static_cast<int>(layerOut_.size()))
      snapshot_[static_cast<std::size_t>(layer)] = layerOut_[static_cast<std::size_t>(layer)];
    s.fromSnapshot = true;
  } else {
    // The outgoing state keeps its own clock, so its clip goes on moving during the fade instead
    // of freezing.
    s.from = s.state;
    s.fromTime = s.time;
    s.fromSnapshot = false;
  }
  s.state = state;
  s.time = 0;
  s.fade = 0;
  s.fadeDuration = seconds;
  s.fading = true;
}

// Clocks move before transitions are tested, so exit times see this frame's time. A state entered
// here starts at 0 and is posed at 0 in this frame; it first advances in the next one.
void Animator::AdvanceLayer(int layer, float dt) {
  const AnimatorLayerDef& def = def_->Layers()[static_cast<std::size_t>(layer)];
  LayerState& s = layers_[static_cast<std::size_t>(layer)];
  s.time += dt * def.states[static_cast<std::size_t>(s.state)].speed;
  if (s.fading) {
    if (!s.fromSnapshot) s.fromTime += dt * def.states[static_cast<std::size_t>(s.from)].speed;
    s.fade += dt;
    // Ending the fade before the transition scan matters: a transition taken in the same frame
    // then fades from the live state, not from a frozen snapshot.
    if (s.fade >= s.fadeDuration) s.fading = false;
  }

  // One transition per layer and frame: any-state transitions first, then the current state's, in file order.
  for (int pass = 0; pass < 2; ++pass) {
    for (const AnimatorTransitionDef& t : def.transitions) {
      const bool fromAny = t.from == AnimatorTransitionDef::kAnyState;
      if (pass == 0 ? !fromAny : t.from != s.state) continue;
      // Without this, an any-state transition on a bool that stays true would restart its target
      // every frame.
      if (fromAny && t.to == s.state && !t.canRestart) continue;
      // A negative exitTime means there is none. Since the normalized time keeps growing, 1.5 is
      // reached halfway through a loop's second round.
      if (t.exitTime >= 0 && NormalizedTime(layer) < t.exitTime) continue;
      bool holds = true;
      for (const AnimatorCondition& c : t.conditions) {
        const bool isTrigger =
            def_->Parameters()[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger;
        const bool value = parameters_[static_cast<std::size_t>(c.parameter)] != 0;
        // A trigger only has to be set, while a bool must equal the wanted value. A transition
        // with no conditions holds as soon as its exit time allows.
        holds = holds && (isTrigger ? value : value == c.value);
      }
      if (!holds) continue;
      // Triggers are cleared only when the whole transition is taken, so one blocked by another
      // condition stays pending. Layers share the parameters and run in order, so a trigger used
      // by layer 0 is no longer set when layer 1 looks.
      for (const AnimatorCondition& c : t.conditions) {
        if (def_->Parameters()[static_cast<std::size_t>(c.parameter)].type ==
            AnimatorParameterType::Trigger) {
          parameters_[static_cast<std::size_t>(c.parameter)] = 0;  // a trigger fires one transition
        }
      }
      StartFade(layer, t.to, t.duration);
      return;
    }
  }
}

// Only marks the bones as stale; the next Evaluate looks them up again, for instance after objects
// below were added or replaced.
void Animator::Rebind() { bound_ = false; }

// Resolves bone names once into indices, so sampling and blending need no lookups by name. It must
// run again when the definition changes, as the tables follow its layers, states and tracks.
void Animator::Bind() {
  bound_ = true;
  std::vector<Bone> previous = std::move(bones_);
  bones_.clear();
  stateTracks_.clear();
  layerMask_.clear();
  auto boneIndex = [&](const std::string& name, const std::string& clipName) -> int {
    // Names that were not found are stored too, so a bone missing from ten clips is searched for
    // and warned about once per Bind.
    for (std::size_t i = 0; i < bones_.size(); ++i) {
      if (bones_[i].name == name) return bones_[i].object.IsSet() ? static_cast<int>(i) : -1;
    }
    Bone b;
    b.name = name;
    if (SceneObject* o = FindBone(Object(), name)) {
      b.object = o;
      b.restRotation = o->GetTransform().LocalRotation();
      b.restPosition = o->GetTransform().LocalPosition();
      // On a rebind the transform already holds an animated pose. A bone that was bound before
      // therefore keeps its first rest pose; reading it afresh would turn the animated pose into
      // the rest pose.
      for (const Bone& old : previous) {
        if (old.object == o) {
          b.restRotation = old.restRotation;
          b.restPosition = old.restPosition;
        }
      }
    } else {
      LogWarning(Label(), ": no bone \"", name, "\" below it (clip ", clipName, ")");
    }
    bones_.push_back(b);
    return b.object.IsSet() ? static_cast<int>(bones_.size() - 1) : -1;
  };
  // stateTracks_ is indexed by layer, state and track. A state without a clip still gets an empty
  // list, so later states keep their index.
  for (const AnimatorLayerDef& layer : def_->Layers()) {
    std::vector<std::vector<int>>& states = stateTracks_.emplace_back();
    for (const AnimatorStateDef& state : layer.states) {
      std::vector<int>& tracks = states.emplace_back();
      if (state.clip == nullptr) continue;
      for (const ClipTrack& track : state.clip->Tracks())
        tracks.push_back(boneIndex(track.bone, state.clip->Name()));
    }
  }
  // A second pass, because a mask needs one entry for each bone and bones_ is complete only after
  // all layers were read. An empty mask list lets the layer drive every bone.
  for (const AnimatorLayerDef& layer : def_->Layers()) {
    std::vector<char>& mask = layerMask_.emplace_back(bones_.size(), layer.mask.empty() ? 1 : 0);
    for (const std::string& m : layer.mask) {
      SceneObject* root = FindBone(Object(), m);
      if (root == nullptr) {
        LogWarning(Label(), ": mask bone \"", m, "\" of layer ", layer.name, " not found below it");
        continue;
      }
      for (std::size_t b = 0; b < bones_.size(); ++b) {
        const SceneObject* o = bones_[b].object.Get();
        if (o != nullptr && o->GetTransform().IsChildOf(root->GetTransform())) mask[b] = 1;
      }
    }
  }
  const std::size_t n = bones_.size();
  layerOut_.assign(def_->Layers().size(), std::vector<BonePose>(n));
  snapshot_.assign(def_->Layers().size(), std::vector<BonePose>(n));
  pose_.assign(n, {});
  sampleFrom_.assign(n, {});
  sampleTo_.assign(n, {});
}

// Fills out with the bones the state's clip drives; the flags of all others are cleared, so values
// left from an earlier sample are not used.
void Animator::SampleState(int layer, int state, float time, std::vector<BonePose>& out) const {
  for (BonePose& p : out) p.hasRotation = p.hasPosition = false;
  const AnimatorStateDef& def =
      def_->Layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  if (def.clip == nullptr) return;
  const AnimationClip& clip = *def.clip;
  const float t = clip.ClipTime(time);
  const std::vector<int>& tracks =
      stateTracks_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(state)];
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i] < 0) continue;
    BonePose& p = out[static_cast<std::size_t>(tracks[i])];
    const ClipTrack& track = clip.Tracks()[i];
    // Two tracks may name the same bone, one with rotations and one with positions. The sample
    // call comes first so that it runs each time, and the "or" keeps a flag set by the earlier
    // track.
    p.hasRotation = clip.SampleRotation(track, t, p.rotation) || p.hasRotation;
    p.hasPosition = clip.SamplePosition(track, t, p.position) || p.hasPosition;
  }
}

// Starts from the rest pose each time, so a bone that no clip drives any more returns to rest
// instead of staying where it was. Layers are then applied in order, each over the result of those
// before it.
void Animator::ApplyPose() {
  const std::size_t n = bones_.size();
  for (std::size_t b = 0; b < n; ++b) pose_[b] = {bones_[b].restRotation, bones_[b].restPosition, true, true};

  for (std::size_t l = 0; l < layers_.size(); ++l) {
    const LayerState& s = layers_[l];
    std::vector<BonePose>& out = layerOut_[l];
    SampleState(static_cast<int>(l), s.state, s.time, sampleTo_);
    const bool fading = s.fading && s.fadeDuration > 0;
    if (fading && s.fromSnapshot) {
      sampleFrom_ = snapshot_[l];
    } else if (fading) {
      SampleState(static_cast<int>(l), s.from, s.fromTime, sampleFrom_);
    }
    // Share of the incoming state: 0.1 s into a 0.4 s fade gives 0.25. Without a fade it is 1.
    const float f = fading ? Clamp01(s.fade / s.fadeDuration) : 1.0f;
    const float w = s.weight;
    const std::vector<char>& mask = layerMask_[l];
    for (std::size_t b = 0; b < n; ++b) {
      BonePose& o = out[b];
      o.hasRotation = o.hasPosition = false;
      if (mask[b] == 0) continue;
      BonePose& p = pose_[b];
      const BonePose& to = sampleTo_[b];
      const BonePose* from = fading ? &sampleFrom_[b] : nullptr;
      // When only one side of a fade drives the bone, the other side is taken from the pose built
      // by the layers below. The bone then glides to or from that pose instead of jumping.
      if (to.hasRotation || (from != nullptr && from->hasRotation)) {
        const Quat a = from != nullptr && from->hasRotation ? from->rotation : p.rotation;
        const Quat c = to.hasRotation ? to.rotation : p.rotation;
        o.rotation = from != nullptr ? glm::slerp(a, c, f) : c;
        o.hasRotation = true;
        // The weight acts only on the accumulated pose; o keeps the unweighted result, which
        // StartFade may copy as a snapshot. At weight 0.5, a bone at 0 degrees below and 40 in
        // this layer ends at 20.
        if (w >= 1.0f) {
          p.rotation = o.rotation;
        } else if (w > 0.0f) {
          p.rotation = glm::slerp(p.rotation, o.rotation, w);
        }
      }
      if (to.hasPosition || (from != nullptr && from->hasPosition)) {
        const Vec3 a = from != nullptr && from->hasPosition ? from->position : p.position;
        const Vec3 c = to.hasPosition ? to.position : p.position;
        o.position = from != nullptr ? glm::mix(a, c, f) : c;
        o.hasPosition = true;
        if (w >= 1.0f) {
          p.position = o.position;
        } else if (w > 0.0f) {
          p.position = glm::mix(p.position, o.position, w);
        }
      }
    }
  }

  for (std::size_t b = 0; b < n; ++b) {
    SceneObject* o = bones_[b].object.Get();
    // A bone whose object no longer resolves is skipped; the others still get their pose.
    if (o == nullptr) continue;
    Transform& t = o->GetTransform();
    // Unchanged bones keep their transform version, so the physics bridge can skip them.
    if (t.LocalRotation() != pose_[b].rotation) t.SetLocalRotation(pose_[b].rotation);
    if (t.LocalPosition() != pose_[b].position) t.SetLocalPosition(pose_[b].position);
  }
}

void Animator::Evaluate(float dt) {
  if (!EnsureRuntime()) return;
  if (!bound_) Bind();
  // The product is tested so that NaN or infinity never enters the clocks, and a negative speed
  // holds them still. A dt of 0.02 at speed 1.5 steps 0.03 s.
  const float step = std::isfinite(dt * speed) ? std::max(0.0f, dt * speed) : 0.0f;
  // All layers advance before any pose is built, so ApplyPose sees the states that this frame's
  // transitions chose.
  for (int l = 0; l < static_cast<int>(layers_.size()); ++l) AdvanceLayer(l, step);
  ApplyPose();
}

void Animator::Register(TypeRegistry& registry) {
  // Play is overloaded, so the cast selects the form that takes only a name and searches all
  // layers.
  registry.Register<Animator>("Animator")
      .Field("controller", &Animator::controller)
      .Field("speed", &Animator::speed)
      .Operation("SetTrigger", &Animator::SetTrigger)
      .Operation("ResetTrigger", &Animator::ResetTrigger)
      .Operation("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play))
      .Operation("Rebind", &Animator::Rebind);
}

}  // namespace engine
