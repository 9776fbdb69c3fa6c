#pragma once
// Fills marked fields and subscribes marked handlers, from the class's schema.
#include <vector>

#include "framework/injection/schema.h"

namespace Template::Scripts::DI {

class InjectedMono;

class GeneralInstaller {
 public:
  void Inject(InjectedMono* to, const std::vector<InjectEntry>& injection) const;
  void SubscribeSignals(SignalBus& bus, engine::Component* to) const;
  void UnSubscribeSignals(SignalBus& bus, engine::Component* to) const;
};

}  // namespace Template::Scripts::DI
