#pragma once
// Values over a particle's life: piecewise-linear curves and colour gradients
// on 0..1. An empty curve is 1 throughout, an empty gradient white.
#include <vector>

#include <glm/glm.hpp>

namespace engine {

using Color = glm::vec4;

struct CurveKey {
  float time;
  float value;
};

struct Curve {
  std::vector<CurveKey> keys;  // in order of time
  float Evaluate(float t) const;
  static Curve Linear(float from, float to) { return Curve{{{0, from}, {1, to}}}; }
};

struct GradientKey {
  float time;
  Color color;
};

struct Gradient {
  std::vector<GradientKey> keys;  // in order of time
  Color Evaluate(float t) const;
  static Gradient FromTo(Color a, Color b) { return Gradient{{{0, a}, {1, b}}}; }
};

}  // namespace engine
