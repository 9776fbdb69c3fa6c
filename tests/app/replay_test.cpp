// A recorded autoplay run played back from its recording ends in the same
// save files and analytics lines, byte for byte (the wall-clock times aside).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "app/app.h"
#include "app/options.h"
#include "engine/assets/temp_content.h"
#include "engine/input/input_recording.h"
#include "support/shipped_content.h"

namespace {

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Analytics lines carry the wall clock ("time" of the line, a level's
// whole seconds); everything else must match.
std::string WithoutTimes(const std::string& lines) {
  return std::regex_replace(lines, std::regex(R"("time":[0-9.]+)"), R"("time":_)");
}

TEST(ReplayTest, AReplayEndsInTheSameSaves) {
  testing_support::TempContent data;
  app::Options o;
  o.headless = true;
  o.content = testing_support::ShippedContentDir().string();
  o.autoplay = true;
  o.levels = 2;
  o.frames = 60 * 120;  // two levels, or two game minutes
  o.seed = 11;
  o.printLevels = false;
  o.dataDir = (data.root() / "played").string();
  o.record = (data.root() / "run.input").string();
  std::ostringstream out, err;
  app::Run(o, out, err);  // the bot's outcome is its own test's business

  std::string why;
  auto recording = engine::InputRecording::Load(o.record, &why);
  ASSERT_TRUE(recording) << why;
  EXPECT_EQ(recording->seed, 11u);
  EXPECT_GT(recording->frames, 0);

  app::Options r;
  r.headless = true;
  r.content = o.content;
  r.replay = o.record;
  r.dataDir = (data.root() / "replayed").string();
  std::ostringstream out2, err2;
  EXPECT_EQ(app::Run(r, out2, err2), 0) << err2.str();

  const auto played = data.root() / "played", replayed = data.root() / "replayed";
  EXPECT_EQ(std::filesystem::exists(replayed / "prefs.json"), std::filesystem::exists(played / "prefs.json"));
  EXPECT_EQ(Read(replayed / "prefs.json"), Read(played / "prefs.json"));
  EXPECT_EQ(WithoutTimes(Read(replayed / "analytics.jsonl")), WithoutTimes(Read(played / "analytics.jsonl")));
  EXPECT_FALSE(Read(played / "analytics.jsonl").empty());

  // A damaged recording is refused before anything runs.
  std::ofstream(o.record, std::ios::trunc) << "breachline-input 1\n3 mouse-up x 0 0\n";
  std::ostringstream err3;
  EXPECT_EQ(app::Run(r, out2, err3), 2);
  EXPECT_NE(err3.str().find("line 2: bad position or button"), std::string::npos) << err3.str();
}

}  // namespace
