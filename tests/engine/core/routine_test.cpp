// Timed routines: waits, time scale, ownership and errors.
#include <gtest/gtest.h>

#include <vector>

#include "support/scene_fixture.h"

using namespace engine;

namespace {

// Routines leave their progress in marks with the frame number, so a test can tell both whether
// the code after a wait ran and in which frame.
struct Runner : MonoBehaviour {
  std::vector<std::pair<std::string, long long>> marks;  // (mark, frame)
  void Mark(const std::string& m) { marks.emplace_back(m, Time::frameCount()); }

  Routine Seconds(float s) {
    Mark("begin");
    co_await WaitForSeconds(s);
    Mark("end");
  }
  Routine Realtime(float s) {
    co_await WaitForSecondsRealtime(s);
    Mark("real");
  }
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await NextFrame{};
      Mark("frame");
    }
  }
  // The lambda copies the two pointers, not what they point at, so a test can flip the flag and
  // read the count during the wait. Both targets must outlive the wait.
  Routine Until(const bool* flag, int* checks) {
    co_await WaitUntil([=] {
      ++*checks;
      return *flag;
    });
    Mark("until");
  }
  // The wait comes first so that the throw happens when a frame resumes the routine, not inside
  // the StartCoroutine call.
  Routine Throws() {
    co_await NextFrame{};
    throw std::runtime_error("routine failed");
  }
  bool Has(const std::string& m) const {
    for (auto& [k, f] : marks)
      if (k == m) return true;
    return false;
  }
};

class RoutineTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    Load([&](Scene& s) {
      go = s.CreateGameObject("runner");
      r = go->AddComponent<Runner>();
    });
  }
  GameObject* go{};
  Runner* r{};
};

TEST_F(RoutineTest, RunsAtOnceUpToTheFirstWaitAndAZeroWaitEndsNextFrame) {
  r->StartCoroutine(r->Seconds(0));
  ASSERT_EQ(r->marks.size(), 1u);
  EXPECT_EQ(r->marks[0].first, "begin");
  engine.Frame(kFrame);
  ASSERT_EQ(r->marks.size(), 2u);
  // Even a wait of 0 seconds gives up the rest of the current frame, so "end" lands exactly one
  // frame after "begin".
  EXPECT_EQ(r->marks[1].second, r->marks[0].second + 1);
}

TEST_F(RoutineTest, ScaledWaitsStretchWithTheTimeScaleRealWaitsDoNot) {
  Time::timeScale(0.5f);
  r->StartCoroutine(r->Seconds(1));
  r->StartCoroutine(r->Realtime(1));
  Frames(119);  // 1.98 s real, 0.99 s scaled
  EXPECT_TRUE(r->Has("real"));
  EXPECT_FALSE(r->Has("end"));
  // Frame 120 brings scaled time to 120 / 60 * 0.5 = 1 s, which is when the wait is due.
  Frames(1);
  EXPECT_TRUE(r->Has("end"));

  // Time scale 0 freezes scaled waits.
  Time::timeScale(0);
  // Has searches all marks, so the "end" of the first wait must go or the next check would find
  // it.
  r->marks.clear();
  r->StartCoroutine(r->Seconds(0.1f));
  Frames(30);
  EXPECT_FALSE(r->Has("end"));
  Time::timeScale(1);
  // Seven frames add about 0.117 s, enough for the 0.1 s wait; the 30 frames at scale 0 added
  // nothing.
  Frames(7);
  EXPECT_TRUE(r->Has("end"));
}

TEST_F(RoutineTest, ScaledWaitResumesOnTheFirstFrameAtOrAfterItsTime) {
  engine.Frame(kFrame);
  r->StartCoroutine(r->Seconds(0.1f));
  const long long begun = r->marks[0].second;
  // Ten frames are more than the wait needs, so the result rests on the frame stored in the mark,
  // not on where this loop stops.
  Frames(10);
  ASSERT_TRUE(r->Has("end"));
  // 0.1 s at 1/60 s frames is due on the 6th frame after the request.
  EXPECT_EQ(r->marks[1].second - begun, 6);
}

TEST_F(RoutineTest, FrameWaitsAndConditionsAreTestedOncePerFrame) {
  bool flag = false;
  int checks = 0;
  r->StartCoroutine(r->Frames(3));
  r->StartCoroutine(r->Until(&flag, &checks));
  EXPECT_EQ(checks, 0);  // not tested in the frame of the request
  Frames(3);
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(std::count_if(r->marks.begin(), r->marks.end(), [](auto& m) { return m.first == "frame"; }), 3);
  flag = true;
  // The fourth test of the condition finds the flag set, and the routine goes on in that same
  // frame.
  Frames(1);
  EXPECT_TRUE(r->Has("until"));
  Frames(2);
  // Still 4 after two more frames: a condition that has come true is not called again.
  EXPECT_EQ(checks, 4);
  EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(RoutineTest, EndSilentlyWhenTheOwnerIsDeactivatedOrDestroyed) {
  Coroutine c = r->StartCoroutine(r->Frames(100));
  Frames(2);
  EXPECT_TRUE(c.running());
  go->SetActive(false);
  EXPECT_FALSE(c.running());
  go->SetActive(true);  // reactivation does not bring it back
  Frames(2);
  // The two marks come from the frames before deactivation.
  EXPECT_EQ(r->marks.size(), 2u);

  c = r->StartCoroutine(r->Frames(100));
  Destroy(go);
  Frames(1);
  EXPECT_FALSE(c.running());
  EXPECT_EQ(engine.routineCount(), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(RoutineTest, StopCoroutineAndStartOnAnInactiveObject) {
  Coroutine c = r->StartCoroutine(r->Frames(100));
  r->StopCoroutine(c);
  Frames(2);
  // This routine marks nothing before its first wait, so a stop ahead of the next frame leaves no
  // marks at all.
  EXPECT_TRUE(r->marks.empty());
  go->SetActive(false);
  // The start is refused with a logged error, and the caller still gets a handle, one that is not
  // running.
  EXPECT_FALSE(r->StartCoroutine(r->Frames(1)).running());
  EXPECT_EQ(log.Count(LogLevel::Error, "inactive"), 1);
}

TEST_F(RoutineTest, ErrorEndsTheRoutineAndIsLoggedWithOwnerRoutineAndThrowSite) {
  r->StartCoroutine(r->Throws());
  // The first frame raises the error; the second shows that the dead routine is not resumed and
  // logged again.
  Frames(2);
  auto errors = log.Messages(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("routine failed in Runner.Throws"), std::string::npos) << errors[0];
  // The stack is the throw site's: it names the routine's frame.
  EXPECT_NE(errors[0].find("Runner::Throws"), std::string::npos) << errors[0];
  EXPECT_EQ(engine.routineCount(), 0u);
}

}  // namespace
