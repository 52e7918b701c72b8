/*
 * Builds the object tree that plays the part of a full-screen video and keeps it in step with
 * AdsService. InstallAdVideoPanel gives the service a presenter, whose start hook builds the tree
 * if there is none and activates it, and whose end hook only deactivates it for reuse. While a
 * video runs, the panel copies the service's state into its labels each frame. Taps go the other
 * way: the buttons name operations of AdVideoPanel, which forward to the service. Those names in
 * Build must match the ones in Register.
 */
#include "engine/ads/ad_video_panel.h"

#include <cmath>
#include <memory>

#include "engine/ads/ads_service.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"

namespace engine {
namespace {

// A child rect anchored between two fractions of its parent.
RectTransform* AddRect(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 size = {0, 0},
                       Vec2 position = {0, 0}) {
  auto* r = o.AddComponent<RectTransform>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->sizeDelta = size;
  r->anchoredPosition = position;
  return r;
}

// The rect is centred on the parent's middle and one and a half font sizes high: 56 gives 84, 72
// gives 108.
TextLabel* AddLabel(World& world, SceneObject& parent, const char* name, Vec2 position, float fontSize) {
  SceneObject* o = world.CreateObject(name, &parent);
  AddRect(*o, {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, fontSize * 1.5f}, position);
  auto* label = o->AddComponent<TextLabel>();
  label->fontSize = fontSize;
  label->color = {1, 1, 1, 1};
  // Labels take no taps, so one on the "X" is left to the Close button under it.
  label->raycastTarget = false;
  return label;
}

}  // namespace

void AdVideoPanel::OnFrame() {
  const auto* service = GetWorld().FindSystem<AdsService>();
  if (service == nullptr || !service->Showing()) return;
  // Rounds up, so 4.2 s left reads 5 and 0 appears only once the time has run out.
  const int seconds = static_cast<int>(std::ceil(std::max(0.0, service->Showing()->secondsLeft)));
  if (TextLabel* c = countdown.Get()) c->SetText("Reward in " + std::to_string(seconds));
  if (TextLabel* m = message.Get()) {
    // Sets the text only when it differs, since the message rarely changes between frames.
    if (m->Text() != service->Showing()->rewardMessage) m->SetText(service->Showing()->rewardMessage);
  }
}

// The service decides what this counts as: a skip while time is left, otherwise the normal end.
void AdVideoPanel::Close() {
  if (auto* service = GetWorld().FindSystem<AdsService>()) service->Close();
}

void AdVideoPanel::TapVideo() {
  if (auto* service = GetWorld().FindSystem<AdsService>()) service->Click();
}

SceneObject* AdVideoPanel::Build(World& world) {
  SceneObject* root = world.CreateObject("AdVideoPanel");
  // Stays hidden until the presenter activates it for a video.
  root->SetActive(false);
  world.DontDestroyOnLoad(root);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortOrder = kSortOrder;
  auto* panel = root->AddComponent<AdVideoPanel>();

  // The "video": an opaque dark screen, as a full-screen video hides the game, that swallows every tap; a
  // tap on it counts as a click on the video.
  SceneObject* video = world.CreateObject("Video", root);
  // Anchors from corner to corner with no extra size make the rect fill its parent.
  AddRect(*video, {0, 0}, {1, 1});
  video->AddComponent<Image>()->color = {0.05f, 0.05f, 0.08f, 1};
  video->AddComponent<Button>()->onClick.push_back({panel, "TapVideo", {}});

  panel->message = AddLabel(world, *video, "Message", {0, 120}, 56);
  panel->countdown = AddLabel(world, *video, "Countdown", {0, -40}, 72);

  SceneObject* close = world.CreateObject("Close", video);
  // Pinned to the parent's (1, 1) corner; the negative offset moves it inwards.
  AddRect(*close, {1, 1}, {1, 1}, {140, 140}, {-110, -110});
  close->AddComponent<Image>()->color = {1, 1, 1, 0.9f};
  close->AddComponent<Button>()->onClick.push_back({panel, "Close", {}});
  TextLabel* x = AddLabel(world, *close, "X", {0, 0}, 72);
  x->color = {0.1f, 0.1f, 0.1f, 1};
  x->SetText("X");
  return root;
}

void AdVideoPanelPresenter::OnVideoStarted(AdsService&, const AdShowing&) {
  // Also rebuilds the panel if its root has been destroyed since the last video.
  if (!panel_.Exists()) panel_ = AdVideoPanel::Build(world_);
  panel_->SetActive(true);
  // Fills the labels at once, so the previous video's text doesn't show first. This works because
  // the service sets Showing() before it calls the hook.
  if (auto* p = panel_->GetComponent<AdVideoPanel>()) p->OnFrame();
}

void AdVideoPanelPresenter::OnVideoEnded(AdsService&, const AdShowing&, AdsShowCompletionState) {
  if (SceneObject* p = panel_.Get()) p->SetActive(false);
}

void InstallAdVideoPanel(World& world) {
  world.System<AdsService>().SetPresenter(std::make_unique<AdVideoPanelPresenter>(world));
}

void AdVideoPanel::Register(TypeRegistry& r) {
  r.Register<AdVideoPanel>(AdVideoPanel::kTypeName)
      .Field("countdown", &AdVideoPanel::countdown)
      .Field("message", &AdVideoPanel::message)
      .Operation("Close", &AdVideoPanel::Close)
      .Operation("TapVideo", &AdVideoPanel::TapVideo);
}

}  // namespace engine
