#pragma once
// The fighters below one floor object, inactive ones included.
#include <vector>

#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

class Unit;

class UnitFloorContainer : public Template::Scripts::DI::InjectedMono {
 public:
  std::vector<engine::Ref<Unit>> units;
  std::vector<engine::Ref<Unit>> activeUnits;
  int currentUnitCount = 0;

  void Start() override;

  static void Describe(Template::Scripts::DI::Schema<UnitFloorContainer>& s);

 protected:
  // Neither signal is fired by anyone; kept so the handlers stay wired.
  void IncreaseUnit(const OnInstantiateUnit& signal);
  void DecreaseUnit(const Project::Scripts::DragAndDrop::OnDestroy& signal);
};
