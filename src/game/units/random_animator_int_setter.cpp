#include "game/units/random_animator_int_setter.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"

void RandomAnimatorIntSetter::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                                            int) {
  const float f = stateInfo.normalizedTime - std::floor(stateInfo.normalizedTime);
  if (f < 0.5f && !_isSet) {
    _isSet = true;
    SetRandom(animator);
  }
  if (f > 0.5f) _isSet = false;
}

void RandomAnimatorIntSetter::SetRandom(engine::Animator& animator) {
  // An empty list has nothing to pick; the parameter keeps its value.
  if (values.empty()) return;
  const int index = engine::Random::Range(0, static_cast<int>(values.size()));
  animator.SetFloat(parameter, values[static_cast<std::size_t>(index)]);
}

void RandomAnimatorIntSetter::Configure(const nlohmann::json& entry) {
  parameter = entry.value("parameter", "");
  values.clear();
  for (const auto& v : entry.value("values", nlohmann::json::array()))
    if (v.is_number()) values.push_back(v.get<float>());
  // A state without values would index past the end of its list: say so once.
  if (parameter.empty() || values.empty())
    engine::Log::Error("RandomAnimatorIntSetter: needs a \"parameter\" and at least one number in \"values\"");
}
