#pragma once
// The enemy building: its sections in order (position i has sectionID i).
#include <vector>

#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"

class SectionFloorController;
class UnitContainer;

class SectionManagerEnemy : public Template::Scripts::DI::InjectedMono {
 public:
  std::vector<engine::Ref<SectionFloorController>> sections;
  std::vector<engine::Ref<UnitContainer>> unitContainers;

  // Sets each section's sectionID to its position; an authoring step whose
  // result is saved with the level.
  void NumberSections();

  void Start() override;

  static void Describe(Template::Scripts::DI::Schema<SectionManagerEnemy>& s);
};
