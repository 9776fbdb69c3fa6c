// A new player's first levels, played through the input layer by the bot
// from an empty data folder, then the game started again on that folder:
// money, level reached and board are found as they were left.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/app.h"
#include "app/autoplay.h"
#include "app/options.h"
#include "engine/assets/temp_content.h"
#include "support/shipped_content.h"

namespace {

nlohmann::json ReadPrefs(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in, nullptr, false);
}

std::string Lines(const std::vector<app::LevelResult>& results) {
  std::string out;
  for (const auto& r : results)
    out += "\n  level " + std::to_string(r.levelNumber) + (r.won ? " won" : " lost") + ", money " +
           std::to_string(r.moneyBefore) + " -> " + std::to_string(r.moneyAfter) + ", board " + r.board;
  return out;
}

TEST(EndToEndTest, TheFirstLevelsArePlayedAndTheGameComesBackAsItWasLeft) {
  testing_support::TempContent data;
  app::Options o;
  o.headless = true;
  o.content = testing_support::ShippedContentDir().string();
  o.autoplay = true;
  o.levels = 2;
  o.frames = 60 * 300;
  o.seed = 5;
  o.printLevels = false;
  o.dataDir = (data.root() / "player").string();
  std::ostringstream out, err;
  std::vector<app::LevelResult> first;
  ASSERT_EQ(app::Run(o, out, err, &first), 0) << err.str() << Lines(first);
  ASSERT_EQ(first.size(), 2u) << Lines(first);
  EXPECT_TRUE(first[0].won && first[1].won) << "the tutorial levels are won" << Lines(first);
  EXPECT_GT(first[0].moneyAfter, first[0].moneyBefore) << "a win pays" << Lines(first);

  const nlohmann::json prefs = ReadPrefs(data.root() / "player" / "prefs.json");
  ASSERT_TRUE(prefs.is_object()) << "no readable prefs.json";
  EXPECT_EQ(prefs["ints"].value("CurrentScene", 0), 3) << "the next level is reached" << prefs.dump();
  EXPECT_EQ(prefs["ints"].value("TotalFinishedScenes", 0), 3) << "the level number shown next" << prefs.dump();
  EXPECT_EQ(prefs["ints"].value("PlayerMoney", -1), first.back().moneyAfter) << prefs.dump();
  EXPECT_EQ(prefs["ints"].value("TUTORIAL_SECOND_LEVEL", 0), 1) << "the merge was met" << prefs.dump();
  const auto board = nlohmann::json::parse(prefs["strings"].value("unitlist", ""), nullptr, false);
  ASSERT_TRUE(board.is_object()) << prefs.dump();
  ASSERT_FALSE(board["container"].empty()) << "the board was kept" << prefs.dump();
  EXPECT_EQ(board["container"][0].value("level", 0), 2) << "the merged fighter" << prefs.dump();

  // The level funnel, in order: each level started and completed, then the next started.
  std::ifstream lines(data.root() / "player" / "analytics.jsonl");
  std::string line, funnel;
  while (std::getline(lines, line)) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.value("event", "") == "progression")
      funnel += j["parameters"].value("status", "?") + " " + j["parameters"].value("progression", "?") + "; ";
  }
  EXPECT_EQ(funnel, "start 0001; complete 0001; start 0002; complete 0002; start 0003; ");

  // The game again on the same folder: the third level, with that money and
  // board. The weak policy sends the kept board as it is, so the level ends soon.
  o.levels = 1;
  o.weakPolicy = true;
  std::vector<app::LevelResult> again;
  std::ostringstream out2, err2;
  app::Run(o, out2, err2, &again);  // how level 3 goes is the balance's business
  ASSERT_FALSE(again.empty()) << err2.str();
  EXPECT_EQ(again[0].levelNumber, 3) << Lines(again);
  EXPECT_EQ(again[0].moneyBefore, first.back().moneyAfter) << Lines(again);
  EXPECT_NE(again[0].board.find("M2"), std::string::npos) << "the kept fighter fights" << Lines(again);
}

}  // namespace
