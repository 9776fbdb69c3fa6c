#pragma once
// One section of the enemy building: its floors bottom first, its fighters
// and its citizens.
#include <vector>

#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"

class UnitContainer;
class Unit;
class Citizen;

class SectionFloorController : public Template::Scripts::DI::InjectedMono {
 public:
  std::vector<engine::Ref<UnitContainer>> floors;
  std::vector<engine::Ref<Unit>> unitsSectionId;
  std::vector<engine::Ref<Citizen>> citizens;
  int sectionID = 0;

  void Start() override;

  static void Describe(Template::Scripts::DI::Schema<SectionFloorController>& s);
};
