// The per-frame update service and the absence and day detectors.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "framework/time/time_service.h"
#include "persistence/memory_file.h"
#include "persistence/savable_api.h"
#include "support/scene_fixture.h"

using namespace Template::Scripts;
using Template::Scripts::Savable::SavableAPI;
using Template::Scripts::Savable::SavableContext;

namespace {

// Writes its name before running onUpdate, so an updater that removes itself during the walk still
// shows up in the order.
struct Recorder : IUpdater {
  std::vector<std::string>* log;
  std::string name;
  std::function<void()> onUpdate;
  // A negative start value cannot be mistaken for a frame time, so it marks an updater that was
  // never called.
  float last = -1;
  Recorder(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  void OnUpdate(float dt) override {
    last = dt;
    log->push_back(name);
    if (onUpdate) onUpdate();
  }
};

TEST(TimeService, WalksByIndexSeeingAdditionsAndSkippingAfterARemoval) {
  std::vector<std::string> order;
  TimeService service;
  Recorder a(&order, "a"), b(&order, "b"), c(&order, "c"), late(&order, "late");
  service.Register(&a);
  service.Register(&b);
  service.Register(&a);  // duplicates allowed
  service.UpdateFromMono(0.5f);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a"}));

  order.clear();
  bool added = false;
  // a is registered twice and runs twice per pass, so the added flag keeps late from being
  // registered a second time.
  a.onUpdate = [&] {
    if (!added) service.Register(&late);
    added = true;
  };
  service.UpdateFromMono(0.5f);
  // late was appended at index 3 while the walk was at index 0, so the same pass still reaches it.
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a", "late"}));

  order.clear();
  a.onUpdate = nullptr;
  service.UnRegister(&late);
  // The list goes from [a, b, a, late] through [a, b, a] to [b, a], and the next line makes it [b,
  // a, c].
  service.UnRegister(&a);  // the first of the two
  service.Register(&c);
  b.onUpdate = [&] { service.UnRegister(&b); };  // [b, a, c]: removing b skips a
  service.UpdateFromMono(0.5f);
  // b removes itself at index 0, which shifts the list to [a, c]. The walk goes on at index 1,
  // which is now c, so a misses this pass but stays registered.
  EXPECT_EQ(order, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(service.list().size(), 2u);
}

class TimeServiceMonoTest : public testing_support::SceneTest {};

TEST_F(TimeServiceMonoTest, DrivesItsServiceWithTheScaledFrameTime) {
  TimeServiceMono* mono = nullptr;
  Load([&](engine::Scene& s) { mono = s.CreateGameObject("Time")->AddComponent<TimeServiceMono>(); });
  std::vector<std::string> order;
  Recorder r(&order, "r");
  mono->Register(&r);
  engine.timeScale = 0.5f;
  Frames(1, 0.1f);
  // The frame lasts 0.1 seconds and the time scale is 0.5, so the updater receives 0.05.
  EXPECT_FLOAT_EQ(r.last, 0.05f);
  mono->UnRegister(&r);
  Frames(1);
  EXPECT_EQ(order.size(), 1u);
}

struct Absence : IMissingHandler {
  std::vector<double> reports;
  void OnMissing(double seconds) override { reports.push_back(seconds); }
};

class DetectorTest : public ::testing::Test {
 protected:
  // Declared before store because members are initialised in declaration order and store is built
  // from it.
  std::shared_ptr<testing_support::MemoryFile> file = std::make_shared<testing_support::MemoryFile>();
  SavableAPI store{SavableContext{"time.bin"}, file};
  std::int64_t now = 638'000'000'000'000'000;  // a date in 2022
  // Reads now at every call, so a test moves time forward just by changing the member.
  Clock clock = [this] { return now; };
};

TEST_F(DetectorTest, MissingReportsOnlyAbsencesOverASecondOnce) {
  TimeService service;
  MissingDetector detector(&store, &service, 9, clock);
  Absence handler;
  detector.Register(&handler);
  service.UpdateFromMono(0.016f);  // first run: nothing stored, nothing reported
  // Multiplies before dividing to stay exact in integers. The result is 0.9 seconds, just under
  // the reporting limit.
  now += 9 * DateTimeTicks::kPerSecond / 10;
  service.UpdateFromMono(0.016f);
  EXPECT_TRUE(handler.reports.empty());
  now += 5 * DateTimeTicks::kPerSecond;
  service.UpdateFromMono(0.016f);
  // The clock has not moved since the update before, so no second report is made.
  service.UpdateFromMono(0.016f);
  ASSERT_EQ(handler.reports.size(), 1u);
  // The result is 5.0 and not 5.9: the update after 0.9 seconds reported nothing but still stored
  // its time.
  EXPECT_DOUBLE_EQ(handler.reports[0], 5.0);
  EXPECT_EQ(store.GetLong(9, 0), now);
  detector.UnRegister(&handler);
  now += 10 * DateTimeTicks::kPerSecond;
  service.UpdateFromMono(0.016f);
  EXPECT_EQ(handler.reports.size(), 1u);
}

TEST_F(DetectorTest, AClosedGameReportsItsAbsenceOnTheNextRun) {
  // Stands in for an earlier run by storing a time one hour back under the key that the detector
  // uses.
  store.SaveLong(4, now - 3600 * DateTimeTicks::kPerSecond);
  TimeService service;
  Absence handler;
  {
    // The inner block ends the detector's life before the list is checked, so its destructor has
    // already removed it from the service.
    MissingDetector detector(&store, &service, 4, clock);
    detector.Register(&handler);
    service.UpdateFromMono(0.016f);
  }
  EXPECT_TRUE(service.list().empty()) << "a detector leaves its service when it goes";
  ASSERT_EQ(handler.reports.size(), 1u);
  EXPECT_DOUBLE_EQ(handler.reports[0], 3600.0);
}

TEST_F(DetectorTest, DaysAreRoundedThroughSinglePrecisionHalvesToEven) {
  DailyDetector daily(&store, 2);
  EXPECT_EQ(daily.GetCurrentDay(now), 0);  // nothing stored
  struct Case {
    double daysBack;
    int expected;
  };
  // Ties go to the even day: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Other values go to the
  // nearest, so -0.6 gives -1. Negative entries mean a stored day in the future.
  for (const Case& c : {Case{2.5, 2}, Case{3.5, 4}, Case{0.49, 0}, Case{1.0, 1}, Case{-2.5, -2}, Case{-0.6, -1},
                        Case{365.25, 365}}) {
    const auto stored = now - static_cast<std::int64_t>(c.daysBack * static_cast<double>(DateTimeTicks::kPerDay));
    daily.SetCurrentDay(stored);
    EXPECT_EQ(daily.GetCurrentDay(now), c.expected) << c.daysBack;
  }
}

TEST(DateTimeTicks, LocalTicksSinceYearOne) {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is the local offset from UTC in seconds. It is added before scaling to ticks because
  // Now() counts local time.
  const std::int64_t expected = DateTimeTicks::kUnixEpoch + (static_cast<std::int64_t>(t) + local.tm_gmtoff) * DateTimeTicks::kPerSecond;
  // The two clocks are read one after the other and time() has whole seconds only, so a difference
  // of up to two seconds is accepted.
  EXPECT_NEAR(static_cast<double>(DateTimeTicks::Now()), static_cast<double>(expected), 2.0 * DateTimeTicks::kPerSecond);
  // 1970-01-01 is day 719,162 of the proleptic calendar.
  EXPECT_EQ(DateTimeTicks::kUnixEpoch / DateTimeTicks::kPerDay, 719162);
}

}  // namespace
