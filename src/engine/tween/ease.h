#pragma once
// Easing curves over normalised time: Evaluate(ease, 0) is 0, Evaluate(ease, 1)
// is 1; back eases overshoot, bounce eases touch the ends several times.
namespace engine {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};

using EaseFunction = float (*)(float);

// The curve of an ease, as a plain function (resolved once per tween).
EaseFunction EaseCurve(Ease ease);
float EvaluateEase(Ease ease, float t);

}  // namespace engine
