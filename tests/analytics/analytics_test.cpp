// What the level reports send, and when a report is dropped.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "analytics/ads_system.h"
#include "analytics/analytics_clients.h"
#include "analytics/analytics_handler.h"
#include "framework/injection/mono_di.h"
#include "support/scene_fixture.h"

using namespace engine;
using namespace Template::Scripts::Analytics;
using Template::Scripts::Ads::AdsSystem;
using Template::Scripts::DI::MonoDI;

namespace {

// Each entry becomes client:event, followed by the parameters' JSON when there are any. The keys
// come in the order the log stores them, and the expected strings rely on it: status stands before
// progression.
std::vector<std::string> Events() {
  std::vector<std::string> out;
  for (const auto& e : AnalyticsLog::Recent()) {
    // Appended piece by piece: g++ 12 warns falsely on the chained form.
    std::string s = e["client"].get<std::string>();
    s.append(":").append(e["event"].get<std::string>());
    if (!e["parameters"].empty()) s.append(" ").append(e["parameters"].dump());
    out.push_back(s);
  }
  return out;
}

class AnalyticsTest : public testing_support::SceneTest {
 protected:
  // Builds a fresh scene and returns its handler. The log is cleared last, so whatever
  // initialisation reports stays out of Events(). Another call replaces the scene, so tests must
  // then use the new pointer.
  AnalyticsHandler* Scene() {
    AnalyticsHandler* h = nullptr;
    Load([&](engine::Scene& s) {
      GameObject* sys = s.CreateGameObject("System");
      sys->AddComponent<MonoDI>();
      h = sys->AddComponent<AnalyticsHandler>();
    });
    MonoDI::Instance();  // the root's initialisation calls OnInit
    AnalyticsLog::ClearRecent();
    return h;
  }
};

TEST_F(AnalyticsTest, LevelNamesHaveAtLeastFourDigits) {
  EXPECT_EQ(LevelName(7), "0007");
  EXPECT_EQ(LevelName(1234), "1234");
  EXPECT_EQ(LevelName(12345), "12345");
}

TEST_F(AnalyticsTest, OneLevelEndingReportPerSceneAndTheStartsAlways) {
  AnalyticsHandler* h = Scene();
  // With one provider, each pair of progression and publisher entries below stems from a single
  // call.
  ASSERT_EQ(h->providers().size(), 1u);
  h->LevelStart(7);
  h->LevelFinish(7, 30);
  h->Restart(7, 31);   // dropped
  h->LevelFail(7, 32);  // dropped
  h->LevelStart(7);
  h->CustomEvent("x");  // does nothing
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          R"(progression:progression {"status":"start","progression":"0007"})",
                          R"(publisher:level_started {"level":7})",
                          R"(progression:progression {"status":"complete","progression":"0007"})",
                          "publisher:level_completed",
                          R"(progression:progression {"status":"start","progression":"0007"})",
                          R"(publisher:level_started {"level":7})",
                      }));
  // A new scene's handler reports again.
  h = Scene();
  // A restart counts as an ending: it adds a design entry with the plain number, then reports the
  // level as failed.
  h->Restart(12345, 3);
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          R"(progression:design {"name":"Restart_12345"})",
                          R"(progression:progression {"status":"fail","progression":"12345"})",
                          "publisher:level_failed",
                      }));
}

TEST_F(AnalyticsTest, TheProgressionClientInitialisesOncePerProcess) {
  Scene();
  // Other tests in this process may have initialised the client already, so later counts are
  // compared with this value and not with 1.
  const int before = ProgressionClient::initializeCount();
  EXPECT_GE(before, 1);
  Scene();
  Scene();
  EXPECT_EQ(ProgressionClient::initializeCount(), before);
}

TEST_F(AnalyticsTest, LoggerAndMetricsProvidersSayWhatTheyReport) {
  LoggerAnalytics logger;
  logger.LevelFinish(3, 42);
  logger.CustomEvent("boss");
  EXPECT_EQ(log.Messages(LogLevel::Info),
            (std::vector<std::string>{"<color=red>LevelFinish_3: 42 seconds</color>", "<color=red>Custom_boss</color>"}));
  // Leaves only what the metrics provider sends: a restart goes out as a finish with the result
  // "fail", then the buffer event follows.
  AnalyticsLog::ClearRecent();
  MetricsAnalytics metrics;
  metrics.Restart(4, 9);
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          R"(metrics:level_finish {"level_number":4,"result":"fail","time":9})",
                          "metrics:send_events_buffer",
                      }));
}

TEST_F(AnalyticsTest, EventsAreAppendedAsJsonLinesToTheDataFolder) {
  // The process id keeps simultaneous test runs out of each other's folder; a leftover under the
  // same id is removed first.
  const auto dir = std::filesystem::temp_directory_path() / ("breachline-analytics-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  AnalyticsLog::SetDirectory(dir);
  // With nothing masked out, the file gets just the mode its writer asks for, so the check for
  // 0600 below cannot pass merely thanks to the umask. The old mask returns once the first event
  // has created the file.
  const mode_t oldMask = ::umask(0);
  PublisherFacade::LevelStarted(2);
  ::umask(oldMask);
  PublisherFacade::TutorialStepCompleted();
  AnalyticsLog::SetDirectory({});
  EXPECT_EQ(std::filesystem::status(dir / "analytics.jsonl").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
      << "player data, whatever the umask";
  std::ifstream in(dir / "analytics.jsonl");
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  auto a = nlohmann::json::parse(first);
  EXPECT_EQ(a["client"], "publisher");
  EXPECT_EQ(a["event"], "level_started");
  EXPECT_EQ(a["parameters"]["level"], 2);
  // Seconds counted from the start of the run could not get this high; seconds since 1970 do.
  EXPECT_GT(a["time"].get<double>(), 1.6e9);
  EXPECT_EQ(nlohmann::json::parse(second)["event"], "tutorial_step_completed");
  std::filesystem::remove_all(dir);
}

class AdsTest : public testing_support::SceneTest {
 protected:
  // The provider is static and outlives a scene, so it is reset on both sides of a test; a
  // leftover would hide whether the scene installs one.
  void SetUp() override { AdsSystem::ResetProvider(); }
  void TearDown() override { AdsSystem::ResetProvider(); }
};

TEST_F(AdsTest, TheFakeProviderIsInstalledOnceAndReportsWatchedAtOnce) {
  AdsSystem* ads = nullptr;
  // Captures ads by reference, so each load points it at the new scene's component.
  auto build = [&](engine::Scene& s) {
    GameObject* sys = s.CreateGameObject("System");
    sys->AddComponent<MonoDI>();
    ads = sys->AddComponent<AdsSystem>();
  };
  Load(build);
  MonoDI::Instance();
  auto* first = AdsSystem::provider();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(ads->IsAvailable());
  std::vector<bool> results;
  ads->ShowAds([&](bool watched) { results.push_back(watched); });
  EXPECT_EQ(results, (std::vector<bool>{true}));  // before ShowAds returns
  ads->ShowAds();                                  // without a callback: nothing visible
  ads->ShowAds([&](bool watched) { results.push_back(watched); });
  // Three calls but two results, as the second had no callback.
  EXPECT_EQ(results.size(), 2u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);

  Load(build);  // the next scene finds the same provider
  MonoDI::Instance();
  EXPECT_EQ(AdsSystem::provider(), first);
}

}  // namespace
