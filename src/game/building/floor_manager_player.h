#pragma once
// The player side's floor containers; position = floor number.
#include <vector>

#include "engine/core/mono_behaviour.h"
#include "engine/core/ref.h"

class UnitContainer;

class FloorManagerPlayer : public engine::MonoBehaviour {
 public:
  std::vector<engine::Ref<UnitContainer>> floors;

  void Start() override;

  static void Describe(engine::Schema<FloorManagerPlayer>& s);
};
