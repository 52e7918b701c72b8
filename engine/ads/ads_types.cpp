/*
 * Passes the registry on to AdVideoPanel, the one type registered here.
 */
#include "engine/ads/ads_types.h"

#include "engine/ads/ad_video_panel.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text_label.h"

namespace engine {

void RegisterAdsTypes(TypeRegistry& registry) { AdVideoPanel::Register(registry); }

}  // namespace engine
