/*
 * Adds the analytics handler and the ads system to the engine's component registry, with one
 * template call for each type.
 */
#include "analytics/register_types.h"

#include "analytics/ads_system.h"
#include "analytics/analytics_handler.h"
#include "engine/assets/registry.h"

namespace Template::Scripts::Analytics {

void RegisterAnalyticsTypes() {
  using engine::assets::RegisterComponent;
  RegisterComponent<AnalyticsHandler>();
  RegisterComponent<Template::Scripts::Ads::AdsSystem>();
}

}  // namespace Template::Scripts::Analytics
