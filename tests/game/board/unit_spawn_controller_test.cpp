// The point under a position and the first free point.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/platform/player_prefs.h"
#include "framework/injection/mono_di.h"
#include "game/board/id_manager.h"
#include "game/board/save_units.h"
#include "persistence/pref_keys.h"
#include "game/board/spawn_point.h"
#include "game/board/unit_spawn_controller.h"
#include "support/scene_fixture.h"

using namespace engine;
using Project::Scripts::Floor::SpawnPoint;

namespace {

// Builds a row of three points with overlapping reach and one loose fighter, for the lookups by
// position and by vacancy.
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
        // The IDs are set by hand from 1, which leaves 0 free to mean no point in the case table.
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
  // A point captures positions up to 1 away, measured in x and y. (0.6, 0.8) lies exactly on that
  // limit, since 0.36 + 0.64 = 1. At x = 1.8 point 3 is nearer, 0.2 against 0.3, but point 2 wins
  // by coming first. x = 2.9 is 0.9 from point 3 and 1.4 from point 2, so point 3 is the single
  // match.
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
  // The overload without a position returns the first free point in order. Point 1 is now taken,
  // so it gives point 2, and a free point is also what lets CanInstantiate say yes.
  EXPECT_EQ(controller->GetSpawnPoint(), points[1]);
  EXPECT_TRUE(controller->CanInstantiate());
}

// Fighters the level stands under the board go to the points under them;
// one off every point does not keep the later ones from theirs.
TEST_F(UnitSpawnControllerTest, LevelPlacedFightersAreAttachedPastOneThatFits) {
  const auto dir = std::filesystem::temp_directory_path() / ("breachline-spawner-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  PlayerPrefs::SetDataFolder(dir);
  // An empty board is stored up front, so the save contributes no fighters and the two placed
  // below are the ones under test.
  PrefKeys::UnitList.Set(R"({"container":[]})");
  Unit *stray = nullptr, *placed = nullptr;
  Load([&](Scene& s) {
    GameObject* sys = s.CreateGameObject("System");
    sys->AddComponent<Template::Scripts::DI::MonoDI>();
    sys->AddComponent<SaveUnits>();
    GameObject* board = s.CreateGameObject("Board");
    board->AddComponent<IDManager>();
    // No ID is set on these points, so the 2 expected at the end has to be given out once the
    // scene runs.
    for (float x : {0.0f, 3.0f}) {
      GameObject* p = s.CreateGameObject("Point");
      p->transform().SetParent(&board->transform());
      p->transform().position(Vector3(x, 0, 0));
      p->AddComponent<SpawnPoint>();
    }
    // Stray comes before Placed among the board's children and is 7 away from the nearest point.
    // If the search ended at the first fighter without a point, Placed would stay unattached.
    GameObject* a = s.CreateGameObject("Stray");
    a->transform().SetParent(&board->transform());
    a->transform().position(Vector3(10, 0, 0));
    stray = a->AddComponent<Unit>();
    GameObject* b = s.CreateGameObject("Placed");
    b->transform().SetParent(&board->transform());
    // Placed is off its point by 0.2 in x and 0.1 in y, about 0.22 in all, which is well within
    // reach of the point at x = 3.
    b->transform().position(Vector3(3.2f, 0.1f, 0));
    placed = b->AddComponent<Unit>();
    controller = board->AddComponent<UnitSpawnController>();
  });
  Frames(2);
  EXPECT_EQ(stray->SpawnPoint(), nullptr);
  ASSERT_NE(placed->SpawnPoint(), nullptr);
  EXPECT_EQ(placed->SpawnPoint()->ID, 2);
  PlayerPrefs::SetDataFolder(dir / "unused");
  std::filesystem::remove_all(dir);
}

}  // namespace
