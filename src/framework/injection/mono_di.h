#pragma once
// The injection root of a scene, on the system object with the scene's
// services. Found and initialised by the first injected component created.
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/mono_behaviour.h"
#include "engine/core/ref.h"
#include "framework/injection/general_installer.h"
#include "framework/signals/signal_bus.h"

namespace Template::Scripts::DI {

class InjectedMono;

class MonoDI : public engine::MonoBehaviour {
 public:
  MonoDI();
  ~MonoDI() override;

  // The scene's root, found and initialised on first use; null without one.
  static MonoDI* Instance();
  void Init();
  // Injects and starts the component now, or after the one being injected.
  void FixDependencies(InjectedMono* component);
  void ClearObject(InjectedMono* component);
  void ClearAll();

  SignalBus& signal() { return *_signal; }
  const std::vector<InjectEntry>& toInject() const { return _toInject; }
  bool isInjecting() const { return _isInjecting; }

 private:
  static engine::Ref<MonoDI> _instance;
  std::vector<InjectEntry> _toInject;
  std::unique_ptr<GeneralInstaller> _generalInstaller;
  std::unique_ptr<SignalBus> _signal;
  bool _isInjecting = false;
  std::deque<engine::Ref<InjectedMono>> _waitForInject;
};

}  // namespace Template::Scripts::DI
