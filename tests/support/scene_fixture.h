#pragma once
// A running engine with a one-scene build list, stepped at a fixed 60 fps.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace testing_support {

class SceneTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  // Loads a scene built by `build` at once, as the start of a run does.
  void Load(std::function<void(engine::Scene&)> build) {
    engine.SetBuildList({{"Test", std::move(build)}});
    engine.LoadSceneNow(0);
  }
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  // Runs frames until `seconds` of scaled time have passed.
  void RunFor(float seconds, float dt = kFrame) {
    const double until = engine.time + seconds;
    while (engine.time + 1e-9 < until) engine.Frame(dt);
  }

  engine::LogCapture log;
  engine::Engine engine;
};

}  // namespace testing_support
