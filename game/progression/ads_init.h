#pragma once
// AdsInit: starts the rewarded-video service once per run of the game. The first one survives scene loads;
// the copy a reloaded level brings destroys its own object.

#include <string>

#include "engine/ads/ads_listeners.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class AdsInit : public engine::Component, public engine::AdsInitializationListener {
 public:
  static constexpr const char* kTypeName = "AdsInit";

  std::string _androidGameId;  ///< the game's identifier at the service (this build's)
  std::string _iOSGameId;      ///< the identifier for a build on the other mobile platform
  bool _testMode = true;       ///< ask the service for test videos
  std::string _gameId;         ///< the identifier in use, taken from _androidGameId

  /// The first one wins and survives scene loads.
  static engine::Ref<AdsInit> adsinit;

  void OnCreate() override;
  /// Starts the service unless it is already initialised or not supported here. A failure is only logged.
  void InitializeAds();

  void OnInitializationComplete() override;
  void OnInitializationFailed(engine::AdsInitializationError error, const std::string& message) override;

  static void Register(engine::TypeRegistry& r);
};

}  // namespace game
