// The build list and scene replacement at the end of the frame.
#include <gtest/gtest.h>

#include "support/scene_fixture.h"

using namespace engine;

namespace {

// The count is static because it is read after the component itself has been destroyed; the test
// resets it first.
struct Counter : MonoBehaviour {
  static inline int destroyed = 0;
  void OnDestroy() override { ++destroyed; }
};

struct Looper : MonoBehaviour {
  static inline int steps = 0;
  void Start() override { StartCoroutine(Loop()); }
  Routine Loop() {
    while (true) {
      ++steps;
      co_await NextFrame{};
    }
  }
};

TEST(SceneManagerTest, LoadReplacesTheSceneAtTheEndOfTheFrame) {
  LogCapture log;
  Engine engine;
  Counter::destroyed = 0;
  Looper::steps = 0;
  engine.SetBuildList({
      {"First", [](Scene& s) { s.CreateGameObject("first")->AddComponent<Counter>(); }},
      {"Level", [](Scene& s) { s.CreateGameObject("level")->AddComponent<Looper>(); }},
  });
  engine.LoadSceneNow(0);
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
  Ref<GameObject> first(GameObject::Find("first"));

  // A local struct cannot capture the test's variables, so the result goes through a static.
  static bool stillThere = false;
  struct Loader : MonoBehaviour {
    void Update() override {
      SceneManager::LoadScene(1);
      // Looked up right after the request, which shows that LoadScene leaves the current objects
      // alive for the rest of Update.
      stillThere = GameObject::Find("first") != nullptr;
    }
  };
  GameObject::Create("loader")->AddComponent<Loader>();
  engine.Frame(1 / 60.f);
  EXPECT_TRUE(stillThere);
  EXPECT_FALSE(first);
  EXPECT_EQ(Counter::destroyed, 1);
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");
  EXPECT_EQ(GameObject::Find("loader"), nullptr);  // nothing crosses

  for (int i = 0; i < 3; ++i) engine.Frame(1 / 60.f);
  // Start runs in the first of the three frames and takes step 1 at once; the next two frames
  // resume the loop for steps 2 and 3.
  EXPECT_EQ(Looper::steps, 3);
  // Reloading the same level ends the old routines with their objects.
  engine.LoadSceneNow(1);
  engine.Frame(1 / 60.f);
  // Only the new Looper's first step is added. An old routine still alive would have made it 5.
  EXPECT_EQ(Looper::steps, 4);

  engine.LoadSceneNow(5);
  EXPECT_EQ(log.Count(LogLevel::Error, "build index 5"), 1);
  // An index outside the two-entry build list logs an error and keeps the active scene.
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
}

}  // namespace
