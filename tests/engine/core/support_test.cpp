// Log capture, stack traces, the random source and the layer table.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

using namespace engine;

namespace {

// Inlining would fold this function into its caller, and its name could then be absent from the
// stack trace the test searches.
[[gnu::noinline]] void ThrowFromHere() { throw std::runtime_error("deep failure"); }

TEST(LogTest, CaughtErrorNamesItsPlaceAndTheThrowSite) {
  LogCapture log;
  Log::Info("plain {}", 1);
  Log::Warning("careful");
  try {
    ThrowFromHere();
  } catch (...) {
    // The call is given only the place, so it must be made inside the handler, while the exception
    // is still the current one.
    Log::CaughtException("Door.OnOpen");
  }
  ASSERT_EQ(log.entries().size(), 3u);
  EXPECT_EQ(log.entries()[0].message, "plain 1");
  EXPECT_EQ(log.entries()[1].level, LogLevel::Warning);
  const std::string& e = log.entries()[2].message;
  EXPECT_EQ(log.entries()[2].level, LogLevel::Error);
  // rfind with position 0 can match only at the start, so this checks the beginning of the
  // message; the trace may follow it.
  EXPECT_EQ(e.rfind("deep failure in Door.OnOpen", 0), 0u) << e;
  EXPECT_NE(e.find("ThrowFromHere"), std::string::npos) << e;
}

TEST(RandomTest, SeededRangesAreReproducibleAndRespectTheirBounds) {
  Random::InitState(42);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 1000));
  Random::InitState(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 1000), first[static_cast<std::size_t>(i)]);

  std::set<int> seen;
  // With 2000 draws over five values, the chance of missing one is negligible, so the exact set
  // can be compared.
  for (int i = 0; i < 2000; ++i) seen.insert(Random::Range(-2, 3));
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));  // max excluded
  // An empty range gives back its lower bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
  for (int i = 0; i < 2000; ++i) {
    float f = Random::Range(1.5f, 2.5f);
    EXPECT_GE(f, 1.5f);
    // Unlike the integer form, the float form may return its upper bound.
    EXPECT_LE(f, 2.5f);
  }
}

TEST(LayerTest, BuiltInAndGameLayers) {
  // Without the game's table only the engine's layers have names.
  LayerMask::SetNames(LayerMask::BuiltinNames());
  EXPECT_EQ(LayerMask::NameToLayer("Enemy"), -1);
  LayerMask::Names game;
  game[0] = "Renamed";  // the engine's layers keep their names
  game[7] = "Enemy";
  game[8] = "Dead";
  LayerMask::SetNames(game);
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Renamed"), -1);
  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(LayerMask::NameToLayer("Enemy"), 7);
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  EXPECT_EQ(LayerMask::LayerToName(LayerMask::NameToLayer("Dead")), "Dead");
  EXPECT_EQ(LayerMask::GetMask({"Default", "Enemy"}), 1 | (1 << 7));
  // An unknown name adds no bit, instead of turning its -1 into a shift.
  EXPECT_EQ(LayerMask::GetMask({"Default", "Nope"}), 1);
  // Bit 2 is the "Ignore Raycast" layer, left out of the default mask.
  EXPECT_EQ(LayerMask::DefaultRaycastLayers() & (1 << 2), 0);
  // The name table is static and outlasts this test, so the built-in names are put back for
  // whatever runs next.
  LayerMask::SetNames(LayerMask::BuiltinNames());
}

}  // namespace
