// Ease curves at the points the game's animations depend on.
#include <gtest/gtest.h>

#include "engine/tween/ease.h"

using namespace engine;

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
    SCOPED_TRACE(e);
    EXPECT_FLOAT_EQ(EvaluateEase(static_cast<Ease>(e), 0), 0);
    EXPECT_FLOAT_EQ(EvaluateEase(static_cast<Ease>(e), 1), 1);
    EXPECT_NEAR(EaseCurve(static_cast<Ease>(e))(1), 1, 1e-3);
  }
}

TEST(EaseTest, KeyPoints) {
  struct Case {
    Ease ease;
    float t, value;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InOutSine, 0.25f, 0.1464466f},
      // Bounce: the first landing of out-bounce at 1/2.75, mirrored for in-bounce.
      {Ease::OutBounce, 1 / 2.75f, 1.0f},
      {Ease::InBounce, 1 - 1 / 2.75f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.value, 1e-4);
  }
}

TEST(EaseTest, BackOvershootsAndBounceStaysInside) {
  float maxOutBack = 0, minInBack = 0, minBounce = 1, maxBounce = 0;
  for (int i = 1; i < 100; ++i) {
    const float t = static_cast<float>(i) / 100;
    maxOutBack = std::max(maxOutBack, EvaluateEase(Ease::OutBack, t));
    minInBack = std::min(minInBack, EvaluateEase(Ease::InBack, t));
    const float b = EvaluateEase(Ease::OutBounce, t);
    minBounce = std::min(minBounce, b);
    maxBounce = std::max(maxBounce, b);
  }
  // The usual back constant 1.70158 overshoots by about 10 %.
  EXPECT_NEAR(maxOutBack, 1.1, 0.01);
  EXPECT_NEAR(minInBack, -0.1, 0.01);
  EXPECT_GE(minBounce, 0);
  EXPECT_LE(maxBounce, 1.0001f);
  // Out-bounce falls back after its first landing.
  EXPECT_LT(EvaluateEase(Ease::OutBounce, 0.55f), EvaluateEase(Ease::OutBounce, 1 / 2.75f));
}
