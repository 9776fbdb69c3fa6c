/*
 * Ad requests run as a coroutine that asks a provider shared by the whole process and answers
 * through the caller's callback, with false if no ad is available.
 */
#include "analytics/ads_system.h"

namespace Template::Scripts::Ads {

std::unique_ptr<IAdsProvider> AdsSystem::_adsProvider;

void FakeAdsProvider::ShowAds(std::function<void(bool)> onFinish) {
  if (onFinish) onFinish(true);
}

void AdsSystem::OnInit() {
  // The provider is static and outlives this component, so a later one reuses it without
  // initialising it again.
  if (!_adsProvider) Init();
}

void AdsSystem::Init() {
  Install(std::make_unique<FakeAdsProvider>());
  _adsProvider->Init();
}

void AdsSystem::Install(std::unique_ptr<IAdsProvider> provider) { _adsProvider = std::move(provider); }

bool AdsSystem::IsAvailable() { return _adsProvider && _adsProvider->IsAvailable(); }

void AdsSystem::ShowAds(std::function<void(bool)> onFinish) {
  // Only the latest request is tracked.
  StopCoroutine(_current);
  _current = StartCoroutine(Show(std::move(onFinish)));
}

engine::Routine AdsSystem::Show(std::function<void(bool)> onFinish) {
  if (IsAvailable()) {
    _adsProvider->ShowAds([onFinish](bool watched) {
      if (onFinish) onFinish(watched);
    });
  } else if (onFinish) {
    onFinish(false);
  }
  co_return;
}

}  // namespace Template::Scripts::Ads
