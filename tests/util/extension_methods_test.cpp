// The utility library's rules where they catch real faults.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "support/scene_fixture.h"
#include "util/extension_methods.h"

#include "engine/core/layers.h"
#include "util/pool.h"

using namespace engine;
using namespace Template::Extensions;
using namespace Template::Scripts::Utils;

namespace {

// Compares helpers for numbers, lists, scene objects, pools and logging with worked results. The
// number, list and logging tests need no engine, while the scene and pool tests load a scene where
// they need live objects. Pools are static and outlive a test, so the pool fixture empties them on
// tear-down. The random generator is seeded before the list picks, which makes them repeat from
// run to run.
TEST(NumberTest, RoundingAndWrapping) {
  struct Case {
    float in;
    int out;
  };
  // Halves go to the even neighbour, with either sign: 1.5 and 2.5 both give 2. Values beyond the
  // int range give INT_MIN whatever their sign, so 3e9 does not stop at the largest int.
  for (auto c : {Case{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-1.5f, -2}, {-2.5f, -2}, {0.49f, 0}, {-0.51f, -1},
                 {3e9f, INT_MIN}, {-3e9f, INT_MIN}})
    EXPECT_EQ(FloatExtensionMethods::RoundToInt(c.in), c.out) << c.in;
  EXPECT_EQ(FloatExtensionMethods::RoundToInt(std::nanf("")), INT_MIN);
  // 540 - 360 = 180 stays positive, so the upper end belongs to the range. Likewise -190 + 360 =
  // 170 and 190 - 360 = -170.
  EXPECT_FLOAT_EQ(FloatExtensionMethods::Wrap180(540), 180);
  EXPECT_FLOAT_EQ(FloatExtensionMethods::Wrap180(-190), 170);
  EXPECT_FLOAT_EQ(FloatExtensionMethods::Wrap180(190), -170);
  EXPECT_FLOAT_EQ(FloatExtensionMethods::Wrap1(-0.25f), 0.75f);
  EXPECT_FLOAT_EQ(FloatExtensionMethods::Wrap1(2.25f), 0.25f);
  // The fraction is measured up from the floor: -1.25 lies 0.75 above -2.
  EXPECT_FLOAT_EQ(FloatExtensionMethods::GetFraction(-1.25f), 0.75f);
  // Unlike Wrap180, this does not bring every angle into one half turn: 270 becomes 270 - 360 =
  // -90, but -270 stays below -180.
  EXPECT_FLOAT_EQ(MathUtils::WrapAngle(270), -90);
  EXPECT_FLOAT_EQ(MathUtils::WrapAngle(-270), -270);  // the sign of the rest is kept
  EXPECT_FLOAT_EQ(MathUtils::UnwrapAngle(-90), 270);
  EXPECT_FLOAT_EQ(MathUtils::UnwrapAngle(45), 45);
  EXPECT_TRUE(FloatExtensionMethods::IsEqualToZero(0.0f));
  EXPECT_TRUE(FloatExtensionMethods::NotEqualToZero(1e-30f));
  EXPECT_FLOAT_EQ(FloatExtensionMethods::Clamp01(1.5f), 1);
}

TEST(ListTest, MovesSortsAndRandomPicks) {
  using S = std::vector<std::string>;
  S v{"a", "b", "c", "d"};
  // The index is counted before the item is taken out: "a" goes in front of the "c" at index 2,
  // and its own removal from index 0 shifts that place down to 1.
  ListExtensionMethods::Move(v, std::string("a"), 2);  // before newIndex: lands at newIndex - 1
  EXPECT_EQ(v, (S{"b", "a", "c", "d"}));
  ListExtensionMethods::Move(v, std::string("d"), 0);
  EXPECT_EQ(v, (S{"d", "b", "a", "c"}));
  ListExtensionMethods::Move(v, std::string("z"), 1);  // not in the list: unchanged
  EXPECT_EQ(v, (S{"d", "b", "a", "c"}));
  std::vector<int> n{10, 20, 30, 40};
  // No item equals 0, so a search by value would leave this list unchanged.
  ListExtensionMethods::Move(n, 0, 2);  // on ints: by index
  EXPECT_EQ(n, (std::vector<int>{20, 10, 30, 40}));

  std::vector<Vector3> pts{{3, 1, 0}, {1, 2, 0}, {3, 0, 0}, {-1, 5, 0}};
  EXPECT_EQ(ListExtensionMethods::SortListV3X(pts),
            (std::vector<Vector3>{{-1, 5, 0}, {1, 2, 0}, {3, 1, 0}, {3, 0, 0}}));  // ties in input order
  // By y the lowest point is (3, 0, 0), whichever order the sort by x left the input in.
  EXPECT_EQ(ListExtensionMethods::SortListV3Y(pts).front(), Vector3(3, 0, 0));

  Random::InitState(3);
  std::vector<int> deck{1, 2, 3, 4, 5, 6};
  ListExtensionMethods::ShuffleList(deck);
  // Comparing sets ignores the order and checks that the shuffle kept each value.
  EXPECT_EQ(std::set<int>(deck.begin(), deck.end()), (std::set<int>{1, 2, 3, 4, 5, 6}));
  std::set<int> seen;
  // In 200 even draws the chance of missing a given item is (5/6)^200, about 1e-16, so an absent
  // value points to an index that is never picked.
  for (int i = 0; i < 200; ++i) seen.insert(ListExtensionMethods::GetRandomItem(deck));
  EXPECT_EQ(seen.size(), 6u);
  const int removed = ListExtensionMethods::RemoveRandomItem(deck);
  EXPECT_EQ(deck.size(), 5u);
  // The values are unique, so a count of zero shows that the item returned is the one that was
  // removed.
  EXPECT_EQ(std::count(deck.begin(), deck.end(), removed), 0);
  std::vector<int> empty;
  EXPECT_THROW(ListExtensionMethods::GetRandomItem(empty), std::out_of_range);

  std::queue<int> q;
  QueueExtensionMethods::ToQueue(q, std::vector<int>{7, 8});
  EXPECT_EQ(q.front(), 7);
  EXPECT_EQ(q.size(), 2u);
}

class SceneHelpersTest : public testing_support::SceneTest {};

TEST_F(SceneHelpersTest, ChildrenLayersAndSceneWideSearch) {
  struct Marker : MonoBehaviour {};
  // The parent holds a and b, a holds deep, and other is a second root. Only a lacks a Marker, and
  // b has one but is inactive.
  GameObject *parent = nullptr, *a = nullptr, *b = nullptr, *deep = nullptr, *other = nullptr;
  Load([&](Scene& s) {
    parent = s.CreateGameObject("parent");
    a = s.CreateGameObject("a");
    b = s.CreateGameObject("b");
    deep = s.CreateGameObject("deep");
    other = s.CreateGameObject("other");
    a->transform().SetParent(&parent->transform());
    b->transform().SetParent(&parent->transform());
    deep->transform().SetParent(&a->transform());
    deep->AddComponent<Marker>();
    other->AddComponent<Marker>();
    parent->AddComponent<Marker>();
    b->AddComponent<Marker>();
    b->SetActive(false);
  });
  engine::LayerMask::Names layers;
  layers[7] = "Enemy";
  layers[8] = "Dead";
  engine::LayerMask::SetNames(layers);
  // Without recursion only direct children change: the parent and the grandchild deep both keep
  // layer 0.
  EXPECT_TRUE(ExtensionMethods::SetChildLayers(parent->transform(), "Enemy", false));
  EXPECT_EQ(parent->layer(), 0);
  EXPECT_EQ(a->layer(), 7);
  EXPECT_EQ(deep->layer(), 0);
  EXPECT_TRUE(ExtensionMethods::SetChildLayers(parent->transform(), "Dead", true));
  EXPECT_EQ(deep->layer(), 8);
  // A name the table lacks changes nothing (it used to put objects on layer -1).
  EXPECT_FALSE(ExtensionMethods::SetChildLayers(parent->transform(), "Deadd", true));
  EXPECT_EQ(deep->layer(), 8);
  EXPECT_EQ(a->layer(), 8);

  // Root by root, depth first, inactive objects skipped.
  const std::vector<Marker*> expected{parent->GetComponent<Marker>(), deep->GetComponent<Marker>(),
                                      other->GetComponent<Marker>()};
  EXPECT_EQ(GameObjectUtils::Find<Marker>(), expected);

  // With the parent at x = 5, resetting local positions would leave deep at world (5, 0, 0); the
  // zero expected below is a world position.
  parent->transform().position({5, 0, 0});
  ExtensionMethods::ResetChildPositions(parent->transform(), true);
  EXPECT_EQ(deep->transform().position(), Vector3(0));
  ExtensionMethods::SetPositionY(a->transform(), 3);
  EXPECT_FLOAT_EQ(a->transform().position().y, 3);
  // Here a stands at (0, 3, 0) and the parent at (5, 0, 0), about 5.83 apart.
  EXPECT_FLOAT_EQ(ExtensionMethods::GetDistanceTo(a->transform(), parent->transform()), std::sqrt(25.f + 9.f));

  // Only a and b change parent, the inactive one included. The object deep stays under a, so the
  // count is 2 and not 3.
  ExtensionMethods::MoveChildrens(parent->transform(), other->transform());
  EXPECT_EQ(other->transform().childCount(), 2);
  ExtensionMethods::DestroyChildrens(*other);
  Frames(1);
  EXPECT_EQ(other->transform().childCount(), 0);
  // This object has carried a Marker since the scene was built, so the existing one must come
  // back.
  EXPECT_EQ(GameObjectExtensionMethods::GetOrAddComponent<Marker>(*other), other->GetComponent<Marker>());
}

// Pool object with no tie to the engine; its counters show whether the pool ran the hooks.
struct Bullet : IPoolObject {
  int enters = 0, exits = 0;
  void OnEnterPool() override { ++enters; }
  void OnExitPool() override { ++exits; }
};

// Being a component as well, it can be destroyed by the engine while the pool still lists it.
struct PooledFx : MonoBehaviour, IPoolObject {
  void OnEnterPool() override {}
  void OnExitPool() override {}
};

class PoolTest : public testing_support::SceneTest {
 protected:
  // The static pools are given addresses of test locals and scene objects that die with the test.
  // Any further pool type used with this fixture needs its own clearing here, or a later test
  // could be handed a dead pointer.
  void TearDown() override {
    Pool<Bullet>::ForceClearAll();
    Pool<PooledFx>::ForceClearAll();
    PoolWithSO<int, Bullet>::ForceClearAll();
  }
};

TEST_F(PoolTest, EmptyPoolMakesWithoutExitAndAnObjectIsKeptOnce) {
  Bullet made, kept;
  // The factory's object never entered the pool, so it is passed on without the exit hook.
  EXPECT_EQ(Pool<Bullet>::GetFromPool([&] { return &made; }), &made);
  EXPECT_EQ(made.exits, 0);
  Pool<Bullet>::SetInPool(&kept);
  // The second put runs the enter hook again but adds no entry; otherwise two callers could
  // receive the same object.
  Pool<Bullet>::SetInPool(&kept);
  EXPECT_EQ(kept.enters, 2);
  EXPECT_EQ(Pool<Bullet>::Count(), 1u);
  EXPECT_EQ(Pool<Bullet>::GetFromPool([&] { return &made; }), &kept);
  EXPECT_EQ(kept.exits, 1);
}

TEST_F(PoolTest, DestroyedEngineObjectsAreNeverHandedOutAgain) {
  PooledFx* fx = nullptr;
  Load([&](Scene& s) { fx = s.CreateGameObject("fx")->AddComponent<PooledFx>(); });
  Pool<PooledFx>::SetInPool(fx);
  Destroy(&fx->gameObject());
  Frames(1);
  // The factory gives null, so a null result means the destroyed entry was passed over.
  EXPECT_EQ(Pool<PooledFx>::GetFromPool([] { return static_cast<PooledFx*>(nullptr); }), nullptr);
}

TEST_F(PoolTest, BucketsByIdFillThroughOnMissing) {
  Bullet a, b;
  int missing = 0;
  using Buckets = PoolWithSO<int, Bullet>;
  // Fills bucket 1 and returns nothing, so the pool has to look in the bucket again after the
  // call.
  auto fill = [&] {
    ++missing;
    Buckets::SetInPool(1, &a);
  };
  EXPECT_EQ(Buckets::GetFromPool(1, fill), &a);
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(a.exits, 1);
  Buckets::SetInPool(2, &b);
  // Bucket 2 already holds an object, so the fill is not called and the count stays at 1.
  EXPECT_EQ(Buckets::GetFromPool(2, fill), &b);
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(Buckets::GetFromPool(3, [] {}), nullptr);  // onMissing put nothing in
}

TEST(LogExtensionsTest, ConditionsRunTheirActions) {
  int runs = 0;
  EXPECT_TRUE(LogExtensions::If(true, [&] { ++runs; }));
  EXPECT_FALSE(LogExtensions::If(false, [&] { ++runs; }));
  EXPECT_FALSE(LogExtensions::Else(false, [&] { ++runs; }));
  // The vector's length is exactly 5 and the action runs, so the limit is inclusive; 4.9 is
  // already too small. This is the third run, after If on true and Else on false.
  EXPECT_EQ(LogExtensions::IfMagnitude(Vector3(3, 4, 0), 5, [&] { ++runs; }), Vector3(3, 4, 0));
  EXPECT_FALSE(LogExtensions::IfMagnitude(Vector3(3, 4, 0), 4.9f));
  EXPECT_EQ(runs, 3);
  LogCapture log;
  EXPECT_EQ(LogExtensions::Log(42), 42);
  EXPECT_EQ(log.Messages(LogLevel::Info), (std::vector<std::string>{"42"}));
}

}  // namespace
