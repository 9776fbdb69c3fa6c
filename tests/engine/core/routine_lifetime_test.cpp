// Routine frames that hold references: every copy a frame or a wait
// condition makes is released exactly once, however the routine ends.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"

using namespace engine;

namespace {

struct Target : MonoBehaviour {
  int touched = 0;
};

struct Holder : MonoBehaviour {
  bool release = false;
  int sawMissing = 0;

  // References taken by value, held across waits.
  Routine TakeRefs(Ref<Target> a, Ref<Target> b) {
    co_await NextFrame{};
    co_await WaitUntil([this] { return release; });
    if (a) ++a->touched;
    if (b) ++b->touched;
  }
  // A condition that gets a copy of a reference.
  Routine WatchCopy(Ref<Target> t) {
    co_await WaitUntil([this](const Ref<Target>& x) { return release || !x; }, t);
    if (t) ++t->touched;
    else ++sawMissing;
  }
  // A local reference handed to two conditions, one of them named first.
  Routine WatchLocal(Target* raw) {
    Ref<Target> local(raw);
    auto alive = [local] { return local == nullptr || local->touched >= 0; };
    co_await WaitUntil(alive);
    co_await WaitUntil([this](const Ref<Target>& a, const Ref<Target>& b) { return release || !a || !b; }, local,
                       local);
    if (!local) ++sawMissing;
  }
#if defined(__clang__)
  // The capturing form, where the compiler gets its temporaries right.
  Routine WatchCaptured(Ref<Target> t) {
    co_await WaitUntil([t, this] { return release || !t; });
  }
#endif
};

// A condition holding a reference, as a capturing lambda would.
struct HoldsRef {
  Ref<Target> t;
  bool operator()() const { return !t; }
};
bool IsGone(const Ref<Target>& t) { return !t; }

// Where the compiler destroys co_await temporaries twice, the forms that make
// one do not compile; named values and copied arguments always do.
#if defined(__GNUC__) && !defined(__clang__)
static_assert(!std::is_constructible_v<WaitUntil, HoldsRef>);
static_assert(!std::is_constructible_v<WaitUntil, decltype(&IsGone), Ref<Target>>);
#endif
static_assert(std::is_constructible_v<WaitUntil, HoldsRef&>);
static_assert(std::is_constructible_v<WaitUntil, decltype(&IsGone), Ref<Target>&>);
static_assert(std::is_constructible_v<WaitUntil, decltype(&IsGone), const Ref<Target>&>);

enum class Ending { Completed, OwnerDestroyed, OwnerDeactivated, TargetDestroyedFirst, SceneUnloaded, EngineShutdown };

class RoutineLifetimeTest : public ::testing::TestWithParam<Ending> {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    eng = std::make_unique<Engine>();
    eng->SetBuildList({{"Test", [&](Scene& s) {
                          holderGo = s.CreateGameObject("holder");
                          holder = holderGo->AddComponent<Holder>();
                          targetGo = s.CreateGameObject("target");
                          target = targetGo->AddComponent<Target>();
                        }}});
    eng->LoadSceneNow(0);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng->Frame(kFrame);
  }

  LogCapture log;
  std::unique_ptr<Engine> eng;
  GameObject* holderGo{};
  Holder* holder{};
  GameObject* targetGo{};
  Target* target{};
};

TEST_P(RoutineLifetimeTest, EveryReferenceCopyIsReleasedExactlyOnce) {
  // The probe keeps the target's life record, so its use count shows every
  // copy still held: too high is a leaked frame, too low a double release.
  Ref<Target> probe(target);
  const long baseline = probe.life().use_count();

  holder->StartCoroutine(holder->TakeRefs(probe, Ref<Target>(target)));
  holder->StartCoroutine(holder->WatchCopy(probe));
  holder->StartCoroutine(holder->WatchLocal(target));
#if defined(__clang__)
  holder->StartCoroutine(holder->WatchCaptured(probe));
#endif
  Frames(3);
  ASSERT_GT(probe.life().use_count(), baseline) << "the waiting frames hold their copies";

  switch (GetParam()) {
    case Ending::Completed:
      holder->release = true;
      Frames(2);
      EXPECT_EQ(target->touched, 3);
      EXPECT_EQ(eng->routineCount(), 0u);
      break;
    case Ending::OwnerDestroyed:
      Destroy(holderGo);
      Frames(2);
      EXPECT_EQ(eng->routineCount(), 0u);
      break;
    case Ending::OwnerDeactivated:
      holderGo->SetActive(false);
      Frames(2);
      EXPECT_EQ(eng->routineCount(), 0u);
      break;
    case Ending::TargetDestroyedFirst:
      Destroy(targetGo);
      Frames(2);
      EXPECT_EQ(holder->sawMissing, 2) << "both conditions saw the target gone";
      EXPECT_EQ(eng->routineCount(), 1u) << "the by-value routine still waits";
      holder->release = true;
      Frames(2);
      EXPECT_EQ(eng->routineCount(), 0u);
      break;
    case Ending::SceneUnloaded:
      eng->LoadSceneNow(0);
      Frames(2);
      EXPECT_EQ(eng->routineCount(), 0u);
      break;
    case Ending::EngineShutdown:
      eng.reset();
      break;
  }
  // A destroyed target has let go of its own copy.
  EXPECT_EQ(probe.life().use_count(), probe ? baseline : baseline - 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, RoutineLifetimeTest,
                         ::testing::Values(Ending::Completed, Ending::OwnerDestroyed, Ending::OwnerDeactivated,
                                           Ending::TargetDestroyedFirst, Ending::SceneUnloaded,
                                           Ending::EngineShutdown));

}  // namespace
