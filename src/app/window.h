#pragma once
// The window loop. The rendering layer provides the real one; a build without
// it says so and fails.
#include "app/options.h"
#include "engine/core/engine.h"

namespace app {

// Runs the engine in a window until it closes (or renders --screenshot and
// exits). Returns the process exit code.
int RunWindowed(const Options& options, engine::Engine& engine);

}  // namespace app
