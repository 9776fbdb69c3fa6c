// Destruction at the end of the frame, delayed destruction, and Ref<T>.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scene_fixture.h"

using namespace engine;

namespace {

// Checks that destroyed objects stay until the end of the frame, and that references to them read
// empty from then on. Probe writes its closing hooks to a shared list and notes whether the object
// it watches is still alive, which makes the order of death and hooks visible. Each fixture points
// Probe::calls at its own list before a test creates probes. The tests call Destroy, run frames,
// and then read the Ref objects or the list, because the raw pointers no longer lead to anything.
struct Probe : MonoBehaviour {
  static inline std::vector<std::string>* calls = nullptr;
  std::string id;
  Ref<GameObject> watched;
  void OnDisable() override { calls->push_back(id + ".OnDisable"); }
  void OnDestroy() override {
    calls->push_back(id + ".OnDestroy");
    // identity() separates a Ref that was never set, which writes nothing, from one whose object
    // has died, which must write "watched dead".
    if (watched.identity()) calls->push_back(watched ? "watched alive" : "watched dead");
  }
};

// Has no tie to the engine's own classes, so a Ref to it cannot learn from the type alone whether
// the object still lives.
struct Marker {
  virtual ~Marker() = default;
};
struct Tagged : MonoBehaviour, Marker {};

class DestructionTest : public testing_support::SceneTest {
 protected:
  void SetUp() override { Probe::calls = &calls; }
  std::vector<std::string> calls;
};

TEST_F(DestructionTest, RefStaysUntilTheEndOfTheFrameThenReadsEmpty) {
  GameObject* go = nullptr;
  Load([&](Scene& s) { go = s.CreateGameObject("go"); });
  auto* p = go->AddComponent<Probe>();
  Ref<GameObject> ref(go);
  Ref<Probe> probe(p);
  Ref<Transform> transform(&go->transform());

  Destroy(go);
  EXPECT_TRUE(ref);  // still there for the rest of the frame
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(probe);
  EXPECT_FALSE(transform);
  EXPECT_TRUE(probe == nullptr);
  // Going through a dead Ref throws and does not follow the old pointer, so such a mistake shows
  // up as an error that can be caught.
  EXPECT_THROW(probe->enabled(), MissingReferenceException);
  EXPECT_EQ(engine.activeScene().objectCount(), 0u);
}

// Parent and child watch each other. When the parent's OnDestroy runs, the child's has not yet
// run, but the child must already read as dead; no hook can therefore rely on a relative that dies
// with it.
TEST_F(DestructionTest, ChildrenGoWithTheirParentAndAllAreDeadBeforeAnyOnDestroy) {
  GameObject *parent = nullptr, *child = nullptr;
  Probe *pp = nullptr, *cp = nullptr;
  Load([&](Scene& s) {
    parent = s.CreateGameObject("parent");
    child = s.CreateGameObject("child");
    child->transform().SetParent(&parent->transform());
    pp = parent->AddComponent<Probe>();
    pp->id = "parent";
    cp = child->AddComponent<Probe>();
    cp->id = "child";
  });
  pp->watched = child;
  cp->watched = parent;
  Destroy(parent);
  Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"parent.OnDisable", "child.OnDisable", "parent.OnDestroy",
                                             "watched dead", "child.OnDestroy", "watched dead"}));
}

TEST_F(DestructionTest, DestroyingAComponentLeavesItsObject) {
  GameObject* go = nullptr;
  Load([&](Scene& s) { go = s.CreateGameObject("go"); });
  auto* p = go->AddComponent<Probe>();
  p->id = std::string(1, 'p');  // a literal here trips a false -Wrestrict of g++ 12
  Destroy(p);
  Frames(1);
  EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"p.OnDisable", "p.OnDestroy"}));
  EXPECT_EQ(FindObjectOfType<Probe>(), nullptr);

  LogCapture errors;
  // An object cannot do without its Transform, so the request is refused with an error at the call
  // itself and no frame is needed.
  Destroy(&go->transform());
  EXPECT_EQ(errors.Count(LogLevel::Error, "Transform"), 1);
}

TEST_F(DestructionTest, DelayedDestructionFollowsScaledTime) {
  GameObject* go = nullptr;
  Load([&](Scene& s) { go = s.CreateGameObject("go"); });
  Ref<GameObject> ref(go);
  Destroy(go, 0.5f);
  Time::timeScale(0.5f);
  // 0.45 falls short of the delay of 0.5 and 0.45 + 0.1 = 0.55 passes it, so both checks hold only
  // if these figures are scaled seconds.
  RunFor(0.45f);
  EXPECT_TRUE(ref);
  RunFor(0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(DestructionTest, RefThroughAnInterfaceReadsEmptyToo) {
  GameObject* go = nullptr;
  Load([&](Scene& s) { go = s.CreateGameObject("go"); });
  auto* t = go->AddComponent<Tagged>();
  // The Marker pointer is paired with the component's life(), which is what lets the Ref go empty
  // when the component dies.
  Ref<Marker> m(static_cast<Marker*>(t), t->life());
  Ref<MonoBehaviour> base(t);
  EXPECT_EQ(m.get(), static_cast<Marker*>(t));
  Destroy(go);
  Frames(1);
  EXPECT_FALSE(m);
  EXPECT_FALSE(base);
}

}  // namespace
