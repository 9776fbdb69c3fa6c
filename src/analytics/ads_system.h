#pragma once
// The single entry point for a full-screen advertisement. The only provider
// is the fake one: every ad is available and watched at once.
#include <functional>
#include <memory>

#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"

namespace Template::Scripts::Ads {

class IAdsProvider {
 public:
  virtual ~IAdsProvider() = default;
  virtual void Init() = 0;
  virtual bool IsAvailable() = 0;
  virtual void ShowAds(std::function<void(bool)> onFinish) = 0;
};

class FakeAdsProvider final : public IAdsProvider {
 public:
  void Init() override {}
  bool IsAvailable() override { return true; }
  void ShowAds(std::function<void(bool)> onFinish) override;
};

class AdsSystem : public engine::MonoBehaviour, public DI::IInitSystem {
 public:
  void OnInit() override;
  virtual void Init();
  bool IsAvailable();
  // `onFinish` may be empty: nothing is reported then.
  void ShowAds(std::function<void(bool)> onFinish = {});

  static IAdsProvider* provider() { return _adsProvider.get(); }
  // For tests: forget the process-wide provider.
  static void ResetProvider() { _adsProvider.reset(); }

 protected:
  static void Install(std::unique_ptr<IAdsProvider> provider);

 private:
  engine::Routine Show(std::function<void(bool)> onFinish);
  static std::unique_ptr<IAdsProvider> _adsProvider;
  engine::Coroutine _current;
};

}  // namespace Template::Scripts::Ads
