// The engine's own components: when they take part, named methods, and the
// trigger hooks seen at compile time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scene_fixture.h"

using namespace engine;

namespace {

// Checks when built-in components are switched on, switched off and removed, how SendMessage
// reaches methods registered through Describe, and which hook bits an override sets. The hooks
// append words to lists that are compared whole, so a missing, extra or misplaced call fails.
// Lists that are read after their components are gone are static and cleared first. Activation is
// expected once Load has returned, and removal after a frame has followed Destroy or when the
// engine itself ends.
struct Body : BuiltinBehaviour {
  std::vector<std::string> calls;
  void OnActivate() override { calls.push_back("on"); }
  void OnDeactivate() override { calls.push_back("off"); }
  void OnRemove() override { calls.push_back("removed"); }
};

// Kick counts its calls and Fail throws, which lets the tests see both outcomes of a call by name.
// The empty OnTriggerEnter has no effect when run; overriding it is what sets the type's trigger
// bits.
struct Door : MonoBehaviour {
  int kicks = 0;
  void Kick() { ++kicks; }
  void Fail() { throw std::runtime_error("jammed"); }
  void OnTriggerEnter(Collider&) override {}
  static void Describe(Schema<Door>& s) { s.Method("Kick", &Door::Kick).Method("Fail", &Door::Fail); }
};
struct BigDoor : Door {};

class BuiltinTest : public testing_support::SceneTest {};

TEST_F(BuiltinTest, TakesPartWhileEnabledOnAnActiveObjectOfARunningScene) {
  GameObject* go = nullptr;
  Body* body = nullptr;
  // Made in the asset scene and left enabled and active, so its empty list at the end shows that
  // the scene, not a flag, keeps it out.
  Body* tmpl = engine.assets().CreateGameObject("t")->AddComponent<Body>();
  Load([&](Scene& s) {
    go = s.CreateGameObject("go");
    body = go->AddComponent<Body>();
    EXPECT_TRUE(body->calls.empty());  // not while the scene is being built
  });
  EXPECT_EQ(body->calls, (std::vector<std::string>{"on"}));
  body->enabled(false);
  body->enabled(true);
  go->SetActive(false);
  go->SetActive(true);
  // The first "on" is from the load. Disabling the component and deactivating its object each add
  // the same "off", and undoing either adds "on".
  EXPECT_EQ(body->calls, (std::vector<std::string>{"on", "off", "on", "off", "on"}));
  Destroy(go);
  Frames(1);
  EXPECT_TRUE(tmpl->calls.empty());  // templates never take part
  EXPECT_FALSE(ComponentType::Of<Body>().isScript());
  EXPECT_TRUE(ComponentType::Of<Body>().isBuiltin());
}

TEST_F(BuiltinTest, DestructionDeactivatesThenRemoves) {
  // Static because a local struct cannot reach the automatic variables of its function, and
  // because the list is read after the components are destroyed.
  static std::vector<std::string> calls;
  struct Logged : BuiltinBehaviour {
    void OnActivate() override { calls.push_back("on"); }
    void OnDeactivate() override { calls.push_back("off"); }
    void OnRemove() override { calls.push_back("removed"); }
  };
  // A static list keeps its entries if the test is run again in the same process.
  calls.clear();
  GameObject* go = nullptr;
  Load([&](Scene& s) {
    go = s.CreateGameObject("go");
    go->AddComponent<Logged>();
    // Disabled while the scene is being built, so it is never activated; its whole record is one
    // "removed", with no "off" before it.
    go->AddComponent<Logged>()->enabled(false);
  });
  Destroy(go);
  Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"on", "off", "removed", "removed"}));
}

TEST_F(BuiltinTest, NamedMethodsAreCalledByNameOnEveryComponentThatHasThem) {
  GameObject* go = nullptr;
  Load([&](Scene& s) {
    go = s.CreateGameObject("go");
    go->AddComponent<Door>();
    go->AddComponent<BigDoor>();  // inherits the description
  });
  // The result is the number of components that were called: one Door and one BigDoor make 2,
  // while an unknown name gives 0 and no error.
  EXPECT_EQ(go->SendMessage("Kick"), 2);
  EXPECT_EQ(go->GetComponent<Door>()->kicks, 1);
  EXPECT_EQ(go->SendMessage("Nothing"), 0);
  // A call that throws still counts, and the first failure does not keep the second component from
  // being called. Each log entry names the component's actual type, even though Fail is inherited.
  EXPECT_EQ(go->SendMessage("Fail"), 2);
  EXPECT_EQ(log.Count(LogLevel::Error, "jammed in Door.Fail"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "jammed in BigDoor.Fail"), 1);
  EXPECT_TRUE(ComponentType::Of<Door>().hooks() & kHookTrigger);
  EXPECT_FALSE(ComponentType::Of<Body>().hooks() & kHookTrigger);
  // Each contact kind is known apart: the world skips kinds nobody handles.
  EXPECT_TRUE(ComponentType::Of<Door>().hooks() & kHookTriggerEnter);
  EXPECT_FALSE(ComponentType::Of<Door>().hooks() & (kHookTriggerStay | kHookTriggerExit));
}

}  // namespace

namespace {

// The engine ends at the inner closing brace with its scene still loaded, and the list is checked
// after that. No Destroy and no frame is involved.
TEST(EngineShutdownTest, TheRunningSceneEndsWithItsHooks) {
  static std::vector<std::string> calls;
  struct Logged : engine::BuiltinBehaviour {
    void OnDeactivate() override { calls.push_back("off"); }
    void OnRemove() override { calls.push_back("removed"); }
  };
  struct Script : engine::MonoBehaviour {
    void OnDestroy() override { calls.push_back("script"); }
  };
  calls.clear();
  {
    // Declared before the engine, so it is destroyed after it and is still in place while the
    // engine shuts down.
    engine::LogCapture log;
    engine::Engine e;
    e.SetBuildList({{"s", [](engine::Scene& s) {
                       engine::GameObject* go = s.CreateGameObject("go");
                       go->AddComponent<Logged>();
                       go->AddComponent<Script>();
                     }}});
    e.LoadSceneNow(0);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"off", "removed", "script"}));
}

}  // namespace
