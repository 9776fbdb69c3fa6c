/*
 * Evaluates curves and gradients through one shared template, which clamps t to 0..1, finds the
 * first key at or after it and blends from the key before.
 */
#include "engine/effects/curves.h"

#include <algorithm>

namespace engine {

namespace {
template <class Key, class V>
V Sample(const std::vector<Key>& keys, float t, V empty, V Key::*value) {
  if (keys.empty()) return empty;
  t = std::clamp(t, 0.0f, 1.0f);
  if (t <= keys.front().time) return keys.front().*value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const float span = keys[i].time - keys[i - 1].time;
      const float f = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
      // Keys (0, 2) and (0.5, 4) at t = 0.25 give f = 0.5 and the value 3.
      return keys[i - 1].*value + (keys[i].*value - keys[i - 1].*value) * f;
    }
  }
  return keys.back().*value;
}
}  // namespace

float Curve::Evaluate(float t) const { return Sample(keys, t, 1.0f, &CurveKey::value); }

Color Gradient::Evaluate(float t) const { return Sample(keys, t, Color(1), &GradientKey::color); }

}  // namespace engine
