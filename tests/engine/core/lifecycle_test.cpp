// The order and reach of component hooks: scene load, activation, per-frame
// phases and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scene_fixture.h"

using namespace engine;

namespace {

// Checks in which order component hooks run and which components they reach, from scene load to
// per-frame work. Recorder appends its id and the hook's name to this shared list, and the tests
// clear it between steps so that each comparison covers one step. Ticker counts its per-frame
// calls instead. Awake and OnEnable are expected inside the call that activates a component, while
// Start waits for the next frame, so Frames has to run before it is checked.
std::vector<std::string> g_calls;

class Recorder : public MonoBehaviour {
 public:
  // Stays "?" until the test sets it, so a hook that runs inside AddComponent gives itself away by
  // this mark.
  std::string id = "?";
  void Awake() override { g_calls.push_back(id + ".Awake"); }
  void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
  void Start() override { g_calls.push_back(id + ".Start"); }
  void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

class Ticker : public MonoBehaviour {
 public:
  int updates = 0, lates = 0, fixeds = 0;
  float lastFixedDelta = 0;
  void Update() override { ++updates; }
  void LateUpdate() override { ++lates; }
  void FixedUpdate() override {
    ++fixeds;
    // Read inside the hook, where deltaTime has to be the fixed step and not the length of the
    // frame.
    lastFixedDelta = Time::deltaTime();
  }
};

// Overrides no hook, so its hook mask must be 0 and the frame loop has no reason to visit it.
class Quiet : public MonoBehaviour {};

// The id is set after AddComponent returns. While a scene is being built that is early enough for
// Awake; in a running scene Awake has already recorded "?".
Recorder* AddRecorder(GameObject* go, const std::string& id) {
  auto* r = go->AddComponent<Recorder>();
  r->id = id;
  return r;
}

class LifecycleTest : public testing_support::SceneTest {
 protected:
  // The list is global, so entries from an earlier test would otherwise be compared in the next
  // one.
  void SetUp() override { g_calls.clear(); }
};

TEST_F(LifecycleTest, SceneLoadAwakensTheWholeTreeThenStartsNextFrame) {
  Load([](Scene& s) {
    GameObject* a = s.CreateGameObject("a");
    GameObject* b = s.CreateGameObject("b");
    b->transform().SetParent(&a->transform());
    GameObject* c = s.CreateGameObject("c");
    // Hooks wait until the tree is whole, so ids set after AddComponent count.
    AddRecorder(a, "a");
    AddRecorder(b, "b");
    AddRecorder(c, "c");
    EXPECT_TRUE(g_calls.empty());
  });
  // Each component gets Awake and OnEnable together before the next one is woken, so Awake cannot
  // count on later objects having been awakened.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "c.Awake",
                                               "c.OnEnable"}));
  g_calls.clear();
  Frames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "b.Start", "c.Start"}));
  g_calls.clear();
  // Start has already run once for each recorder and must not come again in later frames.
  Frames(3);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(LifecycleTest, InactiveObjectsWakeOnFirstActivationAndDisabledOnesStartWhenEnabled) {
  GameObject* hidden = nullptr;
  Recorder* off = nullptr;
  Load([&](Scene& s) {
    hidden = s.CreateGameObject("hidden");
    hidden->SetActive(false);
    GameObject* child = s.CreateGameObject("child");
    child->transform().SetParent(&hidden->transform());
    AddRecorder(child, "child");
    off = AddRecorder(s.CreateGameObject("off"), "off");
    off->enabled(false);
  });
  // A disabled component on an active object is awakened but gets no OnEnable. The child of the
  // hidden object gets neither, although its own active flag is on.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"off.Awake"}));
  Frames(2);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"off.Awake"}));

  g_calls.clear();
  hidden->SetActive(true);
  off->enabled(true);
  // SetActive wakes the child at once, with both hooks. The other recorder had its Awake at load,
  // so enabling it adds OnEnable alone.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"child.Awake", "child.OnEnable", "off.OnEnable"}));
  g_calls.clear();
  Frames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"child.Start", "off.Start"}));

  g_calls.clear();
  hidden->SetActive(false);
  hidden->SetActive(true);
  // Going off and on again repeats OnDisable and OnEnable but not Awake, which runs once in a
  // component's life.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"child.OnDisable", "child.OnEnable"}));
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDeactivates) {
  GameObject *parent = nullptr, *child = nullptr;
  Load([&](Scene& s) {
    parent = s.CreateGameObject("parent");
    parent->SetActive(false);
    child = s.CreateGameObject("child");
    AddRecorder(child, "child");
  });
  g_calls.clear();
  // The child's own flag stays on, but its new parent is inactive, so it counts as inactive in the
  // hierarchy and is disabled within this call.
  child->transform().SetParent(&parent->transform());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(g_calls, (std::vector<std::string>{"child.OnDisable"}));
}

TEST_F(LifecycleTest, PerFrameHooksVisitOnlyOverridingEnabledComponents) {
  Ticker* t = nullptr;
  Load([&](Scene& s) {
    GameObject* go = s.CreateGameObject("go");
    t = go->AddComponent<Ticker>();
    go->AddComponent<Quiet>();
  });
  EXPECT_EQ(ComponentType::Of<Quiet>().hooks(), 0u);
  // Compared for equality, so a bit for a hook that Ticker does not override would fail too.
  EXPECT_EQ(ComponentType::Of<Ticker>().hooks(), kHookUpdate | kHookLateUpdate | kHookFixedUpdate);

  Frames(60);  // one second: 50 fixed steps of 0.02 s
  EXPECT_EQ(t->updates, 60);
  EXPECT_EQ(t->lates, 60);
  EXPECT_EQ(t->fixeds, 50);
  EXPECT_FLOAT_EQ(t->lastFixedDelta, 0.02f);

  t->enabled(false);
  Frames(10);
  EXPECT_EQ(t->updates, 60);
  t->enabled(true);
  Frames(1);
  // 60 + 1 = 61: the ten frames spent disabled are not made up for afterwards.
  EXPECT_EQ(t->updates, 61);
}

TEST_F(LifecycleTest, ComponentAddedAtRunTimeWakesAtOnceAndStartsNextFrame) {
  GameObject* go = nullptr;
  Load([&](Scene& s) { go = s.CreateGameObject("go"); });
  Frames(1);
  AddRecorder(go, "?");  // id is still "?" inside Awake: it ran inside AddComponent
  EXPECT_EQ(g_calls, (std::vector<std::string>{"?.Awake", "?.OnEnable"}));
  Frames(1);
  EXPECT_EQ(g_calls.back(), "?.Start");
}

TEST_F(LifecycleTest, ErrorInAHookIsLoggedWithItsPlaceAndTheFrameGoesOn) {
  struct Faulty : MonoBehaviour {
    int updates = 0;
    void Update() override {
      // Counted before the throw, so the count shows that the hook was entered.
      ++updates;
      throw std::runtime_error("boom");
    }
  };
  Faulty* f = nullptr;
  Ticker* t = nullptr;
  Load([&](Scene& s) {
    f = s.CreateGameObject("f")->AddComponent<Faulty>();
    t = s.CreateGameObject("t")->AddComponent<Ticker>();
  });
  // The component that failed in the first frame is called again in the second, which gives two
  // updates and two log entries. The ticker made after it misses no frame.
  Frames(2);
  EXPECT_EQ(f->updates, 2);
  EXPECT_EQ(t->updates, 2);
  EXPECT_EQ(log.Count(LogLevel::Error, "boom in Faulty.Update"), 2);
}

}  // namespace
