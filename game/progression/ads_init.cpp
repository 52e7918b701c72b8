#include "game/progression/ads_init.h"

#include "engine/ads/ads_service.h"
#include "engine/base/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace game {

engine::Ref<AdsInit> AdsInit::adsinit;

void AdsInit::OnCreate() {
  if (adsinit.Exists()) {
    // The keeper started the service already. The copy goes at the end of this frame, so it would not hear
    // the outcome, and while the first initialisation is still on its way the service does not yet report
    // itself initialised: asking again here would initialise a second time.
    GetWorld().Destroy(&Object());
    return;
  }
  adsinit = this;
  GetWorld().DontDestroyOnLoad(&Object());
  InitializeAds();
}

void AdsInit::InitializeAds() {
  _gameId = _androidGameId;
  engine::AdsService& service = GetWorld().System<engine::AdsService>();
  if (service.IsInitialized() || !service.IsSupported()) return;
  service.Initialize(_gameId, _testMode, this);
}

void AdsInit::OnInitializationComplete() { engine::LogMessage("Ads initialisation complete."); }

void AdsInit::OnInitializationFailed(engine::AdsInitializationError error, const std::string& message) {
  engine::LogWarning("Ads initialisation failed: ", engine::AdsErrorName(error), " - ", message);
}

void AdsInit::Register(engine::TypeRegistry& r) {
  r.Register<AdsInit>(kTypeName)
      .Field("_androidGameId", &AdsInit::_androidGameId)
      .Field("_iOSGameId", &AdsInit::_iOSGameId)
      .Field("_testMode", &AdsInit::_testMode)
      .Field("_gameId", &AdsInit::_gameId)
      .Operation("InitializeAds", &AdsInit::InitializeAds);
}

}  // namespace game
