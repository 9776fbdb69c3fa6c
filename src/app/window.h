#pragma once
// The window loop. The rendering layer provides the real one; a build without
// it says so and fails.
#include <functional>

#include "app/options.h"
#include "engine/core/engine.h"

namespace app {

// Runs the engine in a window until it closes (or renders --screenshot and
// exits). Returns the process exit code.
// Per-frame hooks of a session (recording, replay, the bot).
struct FrameHooks {
  // The time the next frame runs for, from the real time since the last one.
  std::function<float(float real)> frameTime;
  // After each frame; false ends the loop.
  std::function<bool()> afterFrame;
  // A replay owns the input: the window's pointer is not passed on.
  bool ignorePointer = false;
};

int RunWindowed(const Options& options, engine::Engine& engine, const FrameHooks& hooks = {});

}  // namespace app
