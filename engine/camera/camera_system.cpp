/*
 * Turns the enabled virtual cameras into one view per frame. OnCameras updates their poses,
 * chooses the live one, starts a blend when the choice changes, and gives the result plus shake to
 * the active brain's transform and the World. output_ keeps the last pose without shake, which is
 * where an interrupted blend resumes and what the view holds when no camera is live. Components
 * enter and leave the lists through the Add and Remove methods.
 */
#include "engine/camera/camera_system.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/camera_view.h"
#include "engine/core/world.h"

namespace engine {

namespace {

constexpr float kMaxShakeAmplitude = 5.0f;  ///< m; larger requests are content mistakes
constexpr float kGoldenAngle = 2.39996f;    ///< radians; spreads the phases of successive shakes

// t = 0 gives a and t = 1 gives b; the rotation turns along the shorter arc.
CameraPose Mix(const CameraPose& a, const CameraPose& b, float t) {
  return {Lerp(a.position, b.position, t), glm::slerp(a.rotation, b.rotation, t),
          Lerp(a.fieldOfView, b.fieldOfView, t)};
}

template <class T>
void PruneRefs(std::vector<Ref<T>>& refs) {
  std::erase_if(refs, [](const Ref<T>& r) { return !r.Exists(); });
}

}  // namespace

float CameraSystem::EaseInOut(float t) {
  t = Clamp01(t);
  // A quarter of the way through, 0.0625 * 2.5 gives about 0.16; halfway gives exactly 0.5.
  return t * t * (3.0f - 2.0f * t);
}

float CameraSystem::BlendProgress() const {
  if (!blend_.active || blend_.duration <= 0) return 1.0f;
  return Clamp01(blend_.elapsed / blend_.duration);
}

void CameraSystem::AddCamera(VirtualCamera* camera) {
  // A second entry would make the same camera update twice in a frame.
  if (std::find(cameras_.begin(), cameras_.end(), Ref<VirtualCamera>(camera)) == cameras_.end()) {
    cameras_.emplace_back(camera);
  }
}
void CameraSystem::RemoveCamera(VirtualCamera* camera) { std::erase(cameras_, Ref<VirtualCamera>(camera)); }

void CameraSystem::AddBrain(CameraBrain* brain) {
  if (std::find(brains_.begin(), brains_.end(), Ref<CameraBrain>(brain)) == brains_.end())
    brains_.emplace_back(brain);
}
void CameraSystem::RemoveBrain(CameraBrain* brain) { std::erase(brains_, Ref<CameraBrain>(brain)); }

void CameraSystem::AddObserver(CameraObserver* observer) {
  if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}
void CameraSystem::RemoveObserver(CameraObserver* observer) { std::erase(observers_, observer); }

void CameraSystem::Shake(float amplitude, float duration) {
  // NaN passes both <= 0 tests, so finiteness has to be tested separately.
  if (!std::isfinite(amplitude) || !std::isfinite(duration) || amplitude <= 0 || duration <= 0) {
    LogWarning("camera shake ignored: amplitude ", amplitude, " m and duration ", duration,
               " s must be positive");
    return;
  }
  // Successive shakes get phases 0, about 2.4, about 4.8 radians and so on.
  const float phase = kGoldenAngle * static_cast<float>(shakeCounter_++);
  shakes_.push_back({std::min(amplitude, kMaxShakeAmplitude), duration, 0.0f, phase});
}

VirtualCamera* CameraSystem::ChooseLive() const {
  VirtualCamera* best = nullptr;
  for (const Ref<VirtualCamera>& r : cameras_) {
    VirtualCamera* c = r.Get();
    if (c == nullptr || !c->IsActiveAndEnabled()) continue;
    // With priority 10 twice, activation order 7 beats order 3; priority 11 beats both whatever
    // its order.
    if (best == nullptr || c->priority > best->priority ||
        (c->priority == best->priority && c->ActivationOrder() > best->ActivationOrder())) {
      best = c;
    }
  }
  return best;
}

// The earliest listed brain that is enabled drives the view; re-enabling a brain puts it at the
// end of the list.
CameraBrain* CameraSystem::ActiveBrain() const {
  for (const Ref<CameraBrain>& r : brains_) {
    CameraBrain* b = r.Get();
    if (b != nullptr && b->IsActiveAndEnabled()) return b;
  }
  return nullptr;
}

void CameraSystem::StartBlend(VirtualCamera* next, float blendTime) {
  // hasOutput_ is false until a first view exists, so the first camera of a scene cuts in.
  const bool canBlend = next != nullptr && hasOutput_ && std::isfinite(blendTime) && blendTime > 0;
  if (!canBlend) {
    blend_ = {};
    return;
  }
  Blend b;
  b.active = true;
  b.duration = blendTime;
  // An interrupted blend continues from where the view is now; otherwise from the old camera, which may still
  // move.
  if (!blend_.active && live_.Exists()) b.from = live_;
  // Stored even when b.from is set: OnCameras falls back to it if the old camera is destroyed
  // during the blend.
  b.fromPose = output_;
  blend_ = b;
}

Vec3 CameraSystem::AdvanceShakes(float dt) {
  Vec3 offset{0};
  for (ShakeState& s : shakes_) {
    // Squaring fades the shake quickly: halfway through, left is 0.5 and the envelope 0.25, so a 2
    // m shake moves at most 0.5 m per axis.
    const float left = 1.0f - Clamp01(s.age / s.duration);
    const float envelope = left * left;
    const float t = s.age;
    offset.x += s.amplitude * envelope * std::sin(2.0f * kPi * kShakeFrequencyX * t + s.phase);
    // The extra 1.0 keeps the axes apart: at age 0 and phase 0, x starts at 0 and y at about 0.84
    // of the amplitude.
    offset.y += s.amplitude * envelope * std::sin(2.0f * kPi * kShakeFrequencyY * t + 1.7f * s.phase + 1.0f);
    s.age += dt;
  }
  std::erase_if(shakes_, [](const ShakeState& s) { return s.age >= s.duration; });
  return offset;
}

void CameraSystem::Notify(VirtualCamera* live) {
  notifying_.assign(observers_.begin(), observers_.end());  // an observer may remove itself
  for (CameraObserver* o : notifying_) {
    // Checked against the current list, because an earlier observer in this loop may have removed
    // this one.
    if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) o->OnLiveCameraChanged(live);
  }
}

void CameraSystem::OnCameras() {
  World& world = GetWorld();
  const float dt = world.DeltaTime();
  PruneRefs(cameras_);
  PruneRefs(brains_);

  // Cameras follow their targets first, so the choice and the blend see this frame's poses.
  updating_.assign(cameras_.begin(), cameras_.end());
  for (const Ref<VirtualCamera>& r : updating_) {
    VirtualCamera* c = r.Get();
    if (c != nullptr && c->IsActiveAndEnabled()) world.Guard(c, "UpdatePose", [c] { c->UpdatePose(); });
  }

  CameraBrain* brain = ActiveBrain();
  VirtualCamera* next = ChooseLive();
  // Compared by id: a live camera destroyed since last frame counts as a change even when none replaces it.
  if (Ref<VirtualCamera>(next).Id() != live_.Id()) {
    // Must run before live_ changes, since StartBlend takes the old live_ as its source. live_ is
    // then set before Notify, so an observer calling LiveCamera sees the new camera.
    StartBlend(next, brain != nullptr ? brain->blendTime : CameraBrain::kDefaultBlendTime);
    live_ = next;
    Notify(next);
  }

  CameraPose pose = output_;
  if (VirtualCamera* live = live_.Get()) {
    pose = live->Pose();
    if (blend_.active) {
      const VirtualCamera* from = blend_.from.Get();
      const CameraPose source = from != nullptr ? from->Pose() : blend_.fromPose;
      // Sampled before elapsed advances, so the first blended frame still shows the source pose
      // and the move starts without a jump.
      pose = Mix(source, pose, EaseInOut(BlendProgress()));
      blend_.elapsed += dt;
      if (blend_.elapsed >= blend_.duration) blend_ = {};
    }
  } else if (!hasOutput_ && brain != nullptr) {
    // Before any camera has been live, the view starts from where the brain's own object stands.
    const Transform& t = brain->GetTransform();
    pose = {t.Position(), t.Rotation(), brain->fieldOfView};
  }
  output_ = pose;
  hasOutput_ = hasOutput_ || live_.Exists() || brain != nullptr;

  // Comes before the brain check so that shakes age and expire even while no brain is enabled.
  const Vec3 shake = AdvanceShakes(dt);
  shakeOffset_ = shake;
  if (brain == nullptr) return;

  // The shake is in camera axes, so the rotation carries it into world space.
  const Vec3 position = pose.position + pose.rotation * shake;
  brain->GetTransform().SetPositionAndRotation(position, pose.rotation);
  CameraView view;
  view.position = position;
  view.rotation = pose.rotation;
  view.fieldOfView = pose.fieldOfView;
  const Vec2 screen = world.ScreenSize();
  view.aspect = screen.y > 0 && screen.x > 0 ? screen.x / screen.y : view.aspect;
  view.nearClip = brain->nearClip > 0 && std::isfinite(brain->nearClip) ? brain->nearClip : view.nearClip;
  // Compared with the near plane just chosen, so nearClip has to be filled in first.
  view.farClip =
      brain->farClip > view.nearClip && std::isfinite(brain->farClip) ? brain->farClip : view.farClip;
  world.SetLiveView(view);
}

// Cameras and brains that survive the unload stay listed. Forgetting the live camera and the
// output makes the next scene's first camera cut in, not blend from the old scene.
void CameraSystem::OnSceneUnloaded() {
  PruneRefs(cameras_);
  PruneRefs(brains_);
  live_.Reset();
  blend_ = {};
  hasOutput_ = false;
  shakes_.clear();
  shakeOffset_ = Vec3{0};
}

}  // namespace engine
