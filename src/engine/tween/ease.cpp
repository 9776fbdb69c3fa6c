// The one file that uses tweeny: its easing structs give the standard curves.
#include <cstdint>
#include <tweeny/tweeny.h>

#include "engine/tween/ease.h"

namespace engine {
namespace {
using E = tweeny::easing;

template <class Curve>
float Run(float t) {
  return Curve::run(t, 0.0f, 1.0f);
}

// tweeny's in-bounce mirrors out-bounce incorrectly for a start other than 0;
// over [0, 1] it is the usual curve.
constexpr EaseFunction kCurves[] = {
    &Run<E::linearEasing>,
    &Run<E::sinusoidalInEasing>,  &Run<E::sinusoidalOutEasing>,  &Run<E::sinusoidalInOutEasing>,
    &Run<E::quadraticInEasing>,   &Run<E::quadraticOutEasing>,   &Run<E::quadraticInOutEasing>,
    &Run<E::cubicInEasing>,       &Run<E::cubicOutEasing>,       &Run<E::cubicInOutEasing>,
    &Run<E::quarticInEasing>,     &Run<E::quarticOutEasing>,     &Run<E::quarticInOutEasing>,
    &Run<E::quinticInEasing>,     &Run<E::quinticOutEasing>,     &Run<E::quinticInOutEasing>,
    &Run<E::exponentialInEasing>, &Run<E::exponentialOutEasing>, &Run<E::exponentialInOutEasing>,
    &Run<E::circularInEasing>,    &Run<E::circularOutEasing>,    &Run<E::circularInOutEasing>,
    &Run<E::elasticInEasing>,     &Run<E::elasticOutEasing>,     &Run<E::elasticInOutEasing>,
    &Run<E::backInEasing>,        &Run<E::backOutEasing>,        &Run<E::backInOutEasing>,
    &Run<E::bounceInEasing>,      &Run<E::bounceOutEasing>,      &Run<E::bounceInOutEasing>,
};
static_assert(sizeof(kCurves) / sizeof(kCurves[0]) == static_cast<int>(Ease::InOutBounce) + 1);
}  // namespace

EaseFunction EaseCurve(Ease ease) {
  const auto i = static_cast<unsigned>(ease);
  return i < sizeof(kCurves) / sizeof(kCurves[0]) ? kCurves[i] : kCurves[0];
}

float EvaluateEase(Ease ease, float t) {
  // The curves are exact at the ends only up to rounding; pin them.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return EaseCurve(ease)(t);
}

}  // namespace engine
