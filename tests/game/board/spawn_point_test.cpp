// A spawn point and the fighter standing on it.
#include <gtest/gtest.h>

#include "game/board/spawn_point.h"
#include "framework/injection/mono_di.h"
#include "support/scene_fixture.h"

using namespace engine;
using Project::Scripts::Floor::SpawnPoint;

namespace {

class SpawnPointTest : public testing_support::SceneTest {};

TEST_F(SpawnPointTest, AddUnitPlacesTheFighterAndLinksBothWays) {
  SpawnPoint *a = nullptr, *b = nullptr;
  Unit *first = nullptr, *second = nullptr;
  Load([&](Scene& s) {
    s.CreateGameObject("System")->AddComponent<Template::Scripts::DI::MonoDI>();
    GameObject* pa = s.CreateGameObject("A");
    pa->transform().position(Vector3(2, 1, 0));
    // The point is moved and turned away from the defaults, so a fighter that was not placed on it
    // would fail the position and rotation checks below.
    pa->transform().eulerAngles(Vector3(0, 90, 0));
    a = pa->AddComponent<SpawnPoint>();
    a->ID = 3;
    b = s.CreateGameObject("B")->AddComponent<SpawnPoint>();
    b->ID = 4;
    first = s.CreateGameObject("U1")->AddComponent<Unit>();
    second = s.CreateGameObject("U2")->AddComponent<Unit>();
  });
  EXPECT_FALSE(a->IsOccupied());
  a->AddUnit(first);
  EXPECT_TRUE(a->IsOccupied());
  EXPECT_EQ(a->Unit(), first);
  EXPECT_EQ(first->SpawnPoint(), a);
  // The fighter keeps the point's ID, 3, besides the link to the point itself.
  EXPECT_EQ(first->currentSpawnPointIndex, 3);
  EXPECT_EQ(first->transform().parent(), &a->transform());
  EXPECT_LT(glm::length(first->transform().position() - a->Position()), 1e-5f);
  // The dot product of two unit quaternions is 1 when they are equal, so a value just below 1
  // allows for rounding.
  EXPECT_GT(glm::dot(first->transform().rotation(), a->Rotation()), 0.9999f);

  // Not tested for being free: the second replaces the first, which keeps its link.
  a->AddUnit(second);
  EXPECT_EQ(a->Unit(), second);
  EXPECT_EQ(first->SpawnPoint(), a);

  // A destroyed fighter frees its point by itself.
  Destroy(&second->gameObject());
  // The destruction needs a frame to take effect. Nobody calls RemoveUnit here, so the point has
  // to notice by itself that its fighter is gone.
  Frames(1);
  EXPECT_FALSE(a->IsOccupied());
  EXPECT_EQ(a->Unit(), nullptr);
  a->AddUnit(first);
  a->RemoveUnit();
  EXPECT_FALSE(a->IsOccupied());
  // RemoveUnit empties the point but leaves the fighter's link, so a fighter that was lifted still
  // knows where it came from.
  EXPECT_EQ(first->SpawnPoint(), a);
}

}  // namespace
