// The shared delayed callback.
#include <gtest/gtest.h>

#include <vector>

#include "framework/time/wait_system.h"
#include "support/scene_fixture.h"

using namespace engine;
using Template::Scripts::WaitSystem;

namespace {

// A component with one plain field, so that a callback can write to its requester after that
// requester has been destroyed.
struct Requester : MonoBehaviour {
  int value = 0;
};

class WaitSystemTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    Load([&](Scene& s) {
      wait = s.CreateGameObject("System")->AddComponent<WaitSystem>();
      requester = s.CreateGameObject("requester")->AddComponent<Requester>();
    });
  }
  WaitSystem* wait{};
  Requester* requester{};
};

// Requests are made in the order 3, 1, 0, -1 and none runs inside the call that makes it. The zero
// wait and the frame wait both come back one frame later, in request order, and the timed ones
// follow by due time: 0.1 s before 0.3 s.
TEST_F(WaitSystemTest, ZeroWaitCallsBackNextFrameAndRequestsFinishByDueTime) {
  std::vector<int> order;
  wait->WaitRoutine(0.3f, Action<>(requester, [&] { order.push_back(3); }));
  wait->WaitRoutine(0.1f, Action<>(requester, [&] { order.push_back(1); }));
  wait->WaitRoutine(0, Action<>(requester, [&] { order.push_back(0); }));
  wait->WaitFrameRoutine(Action<>(requester, [&] { order.push_back(-1); }));
  EXPECT_TRUE(order.empty());
  Frames(1);
  EXPECT_EQ(order, (std::vector<int>{0, -1}));
  RunFor(0.35f);
  EXPECT_EQ(order, (std::vector<int>{0, -1, 1, 3}));
}

TEST_F(WaitSystemTest, RequestOutlivesItsRequesterAndTimeScaleStretchesIt) {
  int calls = 0;
  wait->WaitRoutine(0.1f, Action<>(requester, [&, r = requester] {
    ++calls;
    r->value = 7;  // plain fields of a destroyed component are still there
  }));
  Frames(3);  // 0.05 s
  Destroy(&requester->gameObject());
  Frames(2);
  EXPECT_EQ(calls, 0);
  Frames(1);  // 0.1 s
  EXPECT_EQ(calls, 1);

  Time::timeScale(0.5f);
  GameObject* other = GameObject::Create("other");
  wait->WaitRoutine(0.1f, Action<>(other, [&] { ++calls; }));
  // At half speed a 1/60 s frame adds 1/120 s: 11 frames give 0.0917 s, short of 0.1, and 13 give
  // 0.1083 s, past it.
  Frames(11);  // 0.0917 s of game time
  EXPECT_EQ(calls, 1);
  Frames(2);
  EXPECT_EQ(calls, 2);
}

TEST_F(WaitSystemTest, NoTargetIsSkippedAndAnErrorIsLoggedWithoutStoppingOthers) {
  int calls = 0;
  wait->WaitRoutine(0, Action<>::Static([&] { ++calls; }));
  wait->WaitRoutine(0, Action<>(requester, [&]() -> void { throw std::runtime_error("callback failed"); }));
  wait->WaitRoutine(0, Action<>(requester, [&] { ++calls; }));
  Frames(1);
  // The one call is the third request's: the static action has no target and is skipped, and the
  // second throws.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "callback failed in WaitSystem.ValidateAndInvokeCallBack"), 1);
  EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(WaitSystemTest, RequestsAreDroppedWithTheScene) {
  int calls = 0;
  wait->WaitRoutine(0.1f, Action<>(requester, [&] { ++calls; }));
  // The load comes before the 0.1 s are up, and the run after it goes past them, so zero calls
  // means dropped and not merely early.
  engine.LoadSceneNow(0);
  RunFor(0.2f);
  EXPECT_EQ(calls, 0);
}

}  // namespace
