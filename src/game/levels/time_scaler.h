#pragma once
// A time-scale slider for designers; it acts only when its value is changed.
#include "engine/core/mono_behaviour.h"

class TimeScaler : public engine::MonoBehaviour {
 public:
  float timeScale = 1;  // 0..1

  void OnValueChangedCallback();

  static void Describe(engine::Schema<TimeScaler>& s);
};
