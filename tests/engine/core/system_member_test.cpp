// The join/leave pair of the engine's own components: listed once while
// taking part, gone when destroyed, and only in the system of their engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/system_member.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

class Marker;
struct Roll {
  std::vector<Marker*> members;
};

class Marker : public SystemMember<Marker, Roll, &Roll::members> {
 public:
  static std::shared_ptr<Roll> SystemFor(Engine& e) { return e.ctx<Roll>([] { return std::make_shared<Roll>(); }); }
  // A hook run twice must not list the component twice.
  void ActivateAgain() { OnActivate(); }
};

std::size_t Listed(const Engine& e, const Marker* m) {
  auto roll = e.findCtx<Roll>();
  return roll ? static_cast<std::size_t>(std::count(roll->members.begin(), roll->members.end(), m)) : 0;
}

class SystemMemberTest : public testing_support::SceneTest {};

TEST_F(SystemMemberTest, ListedOnceWhileItTakesPartAndGoneWhenDestroyedOrRemoved) {
  GameObject* go = nullptr;
  Marker* m = nullptr;
  Marker* removed = nullptr;
  Load([&](Scene& s) {
    go = s.CreateGameObject("go");
    m = go->AddComponent<Marker>();
    removed = s.CreateGameObject("other")->AddComponent<Marker>();
  });
  EXPECT_EQ(Listed(engine, m), 1u);
  m->ActivateAgain();
  EXPECT_EQ(Listed(engine, m), 1u);
  EXPECT_TRUE(m->joined());
  m->enabled(false);
  EXPECT_EQ(Listed(engine, m), 0u);
  EXPECT_FALSE(m->joined());
  m->enabled(true);
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(Listed(engine, m), 1u);

  Destroy(removed);  // the component alone
  Destroy(go);
  Frames(1);
  EXPECT_TRUE(engine.findCtx<Roll>()->members.empty());
}

TEST_F(SystemMemberTest, ASecondEngineSeesNoneOfTheFirstsMembers) {
  Marker* ours = nullptr;
  Load([&](Scene& s) { ours = s.CreateGameObject("ours")->AddComponent<Marker>(); });
  {
    Engine other;  // current while it lives
    other.SetBuildList({{"Other", [](Scene& s) {
                           s.CreateGameObject("a")->AddComponent<Marker>();
                           s.CreateGameObject("b")->AddComponent<Marker>();
                         }}});
    other.LoadSceneNow(0);
    ASSERT_NE(other.findCtx<Roll>(), nullptr);
    EXPECT_EQ(other.findCtx<Roll>()->members.size(), 2u);
    EXPECT_EQ(Listed(other, ours), 0u);
    EXPECT_EQ(engine.findCtx<Roll>()->members.size(), 1u);
  }
  // The other engine ended with its members and its roll; ours is untouched.
  ASSERT_EQ(engine.findCtx<Roll>()->members.size(), 1u);
  EXPECT_EQ(engine.findCtx<Roll>()->members[0], ours);
}

}  // namespace
