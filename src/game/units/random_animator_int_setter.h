#pragma once
// A state behaviour of an animator asset: once per loop of its state, in the
// first half, sets a float parameter to one of its values, drawn at random.
#include <string>
#include <vector>

#include "engine/animation/animator.h"

class RandomAnimatorIntSetter : public engine::StateMachineBehaviour {
 public:
  std::string parameter;
  std::vector<float> values;

  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
  void SetRandom(engine::Animator& animator);
  // Reads "parameter" and "values" of the asset's entry.
  void Configure(const nlohmann::json& entry) override;

  bool isSet() const { return _isSet; }

 private:
  bool _isSet = false;
};
