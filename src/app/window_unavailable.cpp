/*
 * Refuses to run: explains on std::cerr that this build has no window and returns 1 without
 * running a frame.
 */
#include <iostream>

#include "app/window.h"

namespace app {

int RunWindowed(const Options& options, engine::Engine&) {
  if (!options.screenshot.empty())
    std::cerr << "breachline: --screenshot needs the window, which is not available in this build\n";
  else
    std::cerr << "breachline: the window is not available in this build; run with --headless\n";
  return 1;
}

}  // namespace app
