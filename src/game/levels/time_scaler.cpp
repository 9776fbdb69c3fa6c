/*
 * Clamps the edited value to 0..1, writes it back to the field and applies it as the engine's time
 * scale.
 */
#include "game/levels/time_scaler.h"

#include <algorithm>

#include "engine/core/engine.h"

void TimeScaler::OnValueChangedCallback() {
  timeScale = std::clamp(timeScale, 0.0f, 1.0f);
  engine::Time::timeScale(timeScale);
}

void TimeScaler::Describe(engine::Schema<TimeScaler>& s) {
  s.Field("timeScale", &TimeScaler::timeScale).Method("OnValueChangedCallback", &TimeScaler::OnValueChangedCallback);
}
