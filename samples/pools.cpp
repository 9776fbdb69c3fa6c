// Pools: objects that come and go often are parked instead of destroyed.
// An object says what entering and leaving the pool means for it.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "sample_scene.h"
#include "util/pool.h"

namespace Samples {

using Template::Scripts::Utils::IPoolObject;
using Template::Scripts::Utils::Pool;

struct Spark : engine::MonoBehaviour, IPoolObject {
  int uses = 0;
  void OnEnterPool() override { gameObject().SetActive(false); }
  void OnExitPool() override {
    gameObject().SetActive(true);
    ++uses;
  }
};

TEST(PoolsSample, AParkedObjectIsHandedOutAgainBeforeANewOneIsMade) {
  SampleScene scene([](engine::Scene& s) { s.CreateGameObject("Root"); });
  int made = 0;
  auto make = [&] {
    ++made;
    Spark* spark = engine::GameObject::Create("Spark")->AddComponent<Spark>();
    ++spark->uses;
    return spark;
  };
  Spark* first = Pool<Spark>::GetFromPool(make);
  Pool<Spark>::SetInPool(first);  // done with it: parked, inactive
  EXPECT_FALSE(first->gameObject().activeSelf());
  Spark* again = Pool<Spark>::GetFromPool(make);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->uses, 2);
  EXPECT_EQ(made, 1);

  // A parked object destroyed meanwhile is never handed out.
  Pool<Spark>::SetInPool(again);
  engine::Destroy(&again->gameObject());
  scene.Frames(1);
  Spark* fresh = Pool<Spark>::GetFromPool(make);
  EXPECT_NE(fresh, nullptr);
  EXPECT_EQ(made, 2);
  Pool<Spark>::ForceClearAll();
}

}  // namespace Samples
