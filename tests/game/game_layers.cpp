// The game's layer table for tests that build their scenes in code: the one
// the shipped build settings name, as a level of the game runs with.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/content.h"
#include "engine/core/layers.h"

namespace {
namespace fs = std::filesystem;

fs::path ShippedContent() {
  std::error_code ec;
  fs::path at = fs::read_symlink("/proc/self/exe", ec).parent_path();
  for (int i = 0; i < 8 && !at.empty() && at != at.parent_path(); ++i, at = at.parent_path())
    if (fs::is_regular_file(at / "content" / "build.json", ec)) return at / "content";
  return fs::path(BREACHLINE_SOURCE_CONTENT);
}

class GameLayers : public ::testing::Environment {
 public:
  void SetUp() override {
    engine::assets::Problems problems;
    engine::LayerMask::SetNames(engine::assets::Content(ShippedContent()).Layers(problems).names);
    ASSERT_TRUE(problems.empty()) << problems.front().Line();
    ASSERT_GE(engine::LayerMask::NameToLayer("Dead"), 0) << "the shipped build settings name the game's layers";
  }
};

const auto* const kLayers = ::testing::AddGlobalTestEnvironment(new GameLayers);

}  // namespace
