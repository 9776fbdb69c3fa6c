#include <gtest/gtest.h>

#include "engine/gl/window.h"

namespace engine {
namespace {

TEST(FramePacer, KeepsToTheTargetRateWithoutCatchingUp) {
  FramePacer p;
  EXPECT_EQ(p.Next(10.0, 0), 0);  // no cap
  EXPECT_EQ(p.Next(10.0, 50), 0);  // first frame goes at once
  EXPECT_NEAR(p.Next(10.0, 50), 0.02, 1e-9);
  EXPECT_NEAR(p.Next(10.025, 50), 0.015, 1e-9);  // due at 10.04
  // A long stall: the next frame goes at once and the schedule restarts.
  EXPECT_EQ(p.Next(11.0, 50), 0);
  EXPECT_NEAR(p.Next(11.001, 50), 0.019, 1e-9);
}

}  // namespace
}  // namespace engine
