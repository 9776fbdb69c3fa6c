// The point under a position and the first free point.
#include <gtest/gtest.h>

#include "framework/injection/mono_di.h"
#include "game/board/spawn_point.h"
#include "game/board/unit_spawn_controller.h"
#include "support/scene_fixture.h"

using namespace engine;
using Project::Scripts::Floor::SpawnPoint;

namespace {

class UnitSpawnControllerTest : public testing_support::SceneTest {
 protected:
  // Points 1..3 at x = 0, 1.5, 2 (the last two's capture circles overlap).
  void Build() {
    Load([this](Scene& s) {
      s.CreateGameObject("System")->AddComponent<Template::Scripts::DI::MonoDI>();
      GameObject* board = s.CreateGameObject("Board");
      const float xs[] = {0, 1.5f, 2};
      for (int i = 0; i < 3; ++i) {
        GameObject* p = s.CreateGameObject("Point");
        p->transform().SetParent(&board->transform());
        p->transform().position(Vector3(xs[i], 0, 0));
        points.push_back(p->AddComponent<SpawnPoint>());
        points.back()->ID = i + 1;
      }
      controller = board->AddComponent<UnitSpawnController>();
      fighter = s.CreateGameObject("Fighter")->AddComponent<Unit>();
    });
  }
  UnitSpawnController* controller = nullptr;
  std::vector<SpawnPoint*> points;
  Unit* fighter = nullptr;
};

TEST_F(UnitSpawnControllerTest, FindsThePointUnderAPositionInTheXYPlane) {
  Build();
  struct Case {
    Vector3 at;
    int id;  // 0: none
  } cases[] = {{{0, 1, 0}, 1},          // on the boundary: inside
               {{0.6f, 0.8f, 40}, 1},   // z never matters
               {{0, 1.01f, 0}, 0},
               {{1.8f, 0, 0}, 2},       // in two circles: the earlier point
               {{2.9f, 0, -3}, 3},
               {{-1.2f, 0, 0}, 0}};
  for (const Case& c : cases) {
    SpawnPoint* p = controller->GetSpawnPoint(c.at);
    EXPECT_EQ(p ? p->ID : 0, c.id) << c.at.x << ", " << c.at.y << ", " << c.at.z;
  }
  // Occupied points are found too; the first free one skips them.
  points[0]->AddUnit(fighter);
  EXPECT_EQ(controller->GetSpawnPoint(Vector3(0, 0, 0)), points[0]);
  EXPECT_EQ(controller->GetSpawnPoint(), points[1]);
  EXPECT_TRUE(controller->CanInstantiate());
}

}  // namespace
