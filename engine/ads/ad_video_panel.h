#pragma once
// The full-screen "video" of the local rewarded-video service: a dark panel over everything with the reward
// message, a countdown and a close control (closing before the end is a skip). It is built once, kept across
// scene loads, and shown and hidden by the presenter the service calls.

#include "engine/ads/ad_presenter.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

class TypeRegistry;

class TextLabel;
class World;

class AdVideoPanel final : public Component {
 public:
  static constexpr const char* kTypeName = "AdVideoPanel";
  static constexpr int kSortOrder = 1000;  ///< above every game canvas

  Ref<TextLabel> countdown;
  Ref<TextLabel> message;

  /// Keeps the countdown in step with the service.
  void OnFrame() override;
  /// The close control: ends the video (a skip before its end).
  void Close();
  /// A tap on the video itself.
  void TapVideo();

  /// Builds the panel's objects (inactive, kept across scene loads) and returns its root.
  static SceneObject* Build(World& world);

  static void Register(TypeRegistry& r);
};

/// Shows the panel while a video runs.
class AdVideoPanelPresenter final : public AdPresenter {
 public:
  explicit AdVideoPanelPresenter(World& world) : world_(world) {}
  void OnVideoStarted(AdsService& service, const AdShowing& showing) override;
  void OnVideoEnded(AdsService& service, const AdShowing& showing, AdsShowCompletionState state) override;
  [[nodiscard]] SceneObject* Panel() const { return panel_.Get(); }

 private:
  World& world_;
  Ref<SceneObject> panel_;
};

/// Makes the world's rewarded-video service show its videos on screen.
void InstallAdVideoPanel(World& world);

}  // namespace engine
