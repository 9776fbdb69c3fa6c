#pragma once
// A scene to try a sample in: an engine, one scene built by a function, and
// frames of a fixed length, as a headless run plays them.
#include <functional>

#include "engine/core/engine.h"

namespace Samples {

class SampleScene {
 public:
  explicit SampleScene(std::function<void(engine::Scene&)> build) {
    engine.SetBuildList({{"Sample", std::move(build)}});
    engine.LoadSceneNow(0);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60.0f);
  }

  engine::Engine engine;
};

}  // namespace Samples
