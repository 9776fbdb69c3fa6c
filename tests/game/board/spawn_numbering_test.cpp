#include "game/board/spawn_numbering.h"

#include <gtest/gtest.h>

#include "support/scene_fixture.h"

namespace {

using Project::Scripts::Floor::NumberBoard;
using Project::Scripts::Floor::NumberSpawnPoints;

// Stand-ins with the two fields the numbering writes.
class FakeSpawnPoint : public engine::MonoBehaviour {
 public:
  int ID = 0;
};
class FakeUnit : public engine::MonoBehaviour {
 public:
  int id = 0;
};

class SpawnNumberingTest : public testing_support::SceneTest {
 protected:
  // Creates the point in the active scene, so a test must call Load first. Setting the parent
  // makes the point its last child, so the order of these calls is the order of the siblings.
  engine::GameObject* Point(const char* name, engine::GameObject* parent) {
    auto* go = engine::GameObject::Create(name);
    go->AddComponent<FakeSpawnPoint>();
    go->transform().SetParent(&parent->transform());
    return go;
  }
  int IdOf(engine::GameObject* go) { return go->GetComponent<FakeSpawnPoint>()->ID; }
};

TEST_F(SpawnNumberingTest, PointsAreNumberedInHierarchyOrderActiveOnes) {
  Load([](engine::Scene&) {});
  auto* board = engine::GameObject::Create("Board");
  auto* row1 = engine::GameObject::Create("Row1");
  row1->transform().SetParent(&board->transform());
  auto* a = Point("A", row1);
  auto* nested = Point("Nested", a);
  auto* b = Point("B", row1);
  auto* hidden = Point("Hidden", board);
  hidden->SetActive(false);
  auto* c = Point("C", board);

  auto points = NumberSpawnPoints<FakeSpawnPoint>(*board);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(IdOf(a), 1);
  EXPECT_EQ(IdOf(nested), 2) << "parents before children";
  EXPECT_EQ(IdOf(b), 3);
  EXPECT_EQ(IdOf(c), 4);
  EXPECT_EQ(IdOf(hidden), 0) << "inactive points get no number";
  EXPECT_EQ(points[3], c->GetComponent<FakeSpawnPoint>());

  // The same hierarchy gives the same numbers; a point added in the middle moves every later one.
  NumberSpawnPoints<FakeSpawnPoint>(*board);
  // A second pass starts again from 1 and does not go on from the last number, so C stays 4.
  EXPECT_EQ(IdOf(c), 4);
  auto* inserted = Point("Inserted", row1);
  // Re-parenting B puts it last in row1: A, Inserted, B.
  b->transform().SetParent(nullptr);
  b->transform().SetParent(&row1->transform());
  NumberSpawnPoints<FakeSpawnPoint>(*board);
  EXPECT_EQ(IdOf(a), 1);
  // The walk is now A 1, Nested 2, Inserted 3, B 4, C 5: Nested still comes before A's siblings.
  EXPECT_EQ(IdOf(inserted), 3);
  EXPECT_EQ(IdOf(b), 4);
  EXPECT_EQ(IdOf(c), 5);
}

TEST_F(SpawnNumberingTest, BoardNumberingCountsInactiveFightersButNotInactivePoints) {
  Load([](engine::Scene&) {});
  auto* board = engine::GameObject::Create("Board");
  auto* p1 = Point("P1", board);
  auto* u1 = engine::GameObject::Create("U1");
  u1->AddComponent<FakeUnit>();
  u1->transform().SetParent(&p1->transform());
  auto* p2 = Point("P2", board);
  // Switching off the point also makes the fighter below it inactive in the hierarchy. That
  // fighter still gets number 2, while the point is left out of the list.
  p2->SetActive(false);
  auto* u2 = engine::GameObject::Create("U2");
  u2->AddComponent<FakeUnit>();
  u2->transform().SetParent(&p2->transform());

  std::vector<FakeUnit*> units;
  std::vector<FakeSpawnPoint*> points;
  auto n = NumberBoard(*board, units, points);
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0]->id, 1);
  EXPECT_EQ(units[1]->id, 2);
  // The result carries the last numbers given out: 2 for the two fighters and 1 for the single
  // active point.
  EXPECT_EQ(n.lastID, 2);
  EXPECT_EQ(n.idUnits, 2);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(n.idSpawnPoint, 1);
  EXPECT_EQ(IdOf(p1), 1);
}

}  // namespace
