// The assault's parts on hand-built objects: zone placement and query order,
// the attack index, the hop rules and the floor containers' bookkeeping.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "framework/injection/mono_di.h"
#include "framework/time/wait_system.h"
#include "game/building/door_controller.h"
#include "game/building/window_controller.h"
#include "game/units/combat_system.h"
#include "game/units/hop_rules.h"
#include "game/units/health_system.h"
#include "game/units/interact_zone_controller.h"
#include "game/units/melee_combat.h"
#include "game/units/unit.h"
#include "game/units/unit_container.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

// The layer of enemies whose room is open (the content's layer table names it).
constexpr int kEnemyLayer = 6;

class AssaultPartsTest : public testing_support::SceneTest {
 protected:
  // Adds the injection container, which owns the signal bus, and the wait system. Tests whose
  // components use signals or waits call this first, and later find the bus through the object's
  // name.
  void System(Scene& s) {
    GameObject* sys = s.CreateGameObject("System");
    sys->AddComponent<Template::Scripts::DI::MonoDI>();
    sys->AddComponent<Template::Scripts::WaitSystem>();
  }
  // Each call makes a new config, so fighters never share one. The three offsets differ from each
  // other, which makes a mix-up of zones visible in the results.
  static std::shared_ptr<GizmosConfig> Config() {
    auto c = std::make_shared<GizmosConfig>();
    c->attackOffset = 0.5f;
    c->attackRange = {0.5f, 0.5f, 0.5f};
    c->stopOffset = {0.2f, 0.3f, 0.1f};
    c->stopRange = 0.4f;
    c->moveToEnemyOffset = {1, 0.2f, -0.3f};
    c->moveToEnemyRange = {2, 0.5f, 0.5f};
    return c;
  }
  // The tag alone decides the side a fighter belongs to; the shooting flag changes only where its
  // attack box sits.
  InteractZoneController* Fighter(Scene& s, const char* tag, Vector3 at, bool shooting = false) {
    GameObject* go = s.CreateGameObject(tag);
    go->tag(tag);
    go->transform().position(at);
    auto* z = go->AddComponent<InteractZoneController>();
    z->gizmosConfig = Config();
    z->isShooting = shooting;
    // A mask with one bit set: 1 << 6 is 64 and matches layer 6 only. The stop mask of 1 matches
    // layer 0 in the same way.
    z->layerToAttack = 1 << kEnemyLayer;
    z->layerToStop = 1;
    return z;
  }
  // A small sphere on the enemies' layer with a HealthSystem. The attack zone asks for both, the
  // layer and something that can take damage.
  static Collider* Target(Scene& s, const char* name, Vector3 at, const char* tag = "EnemyUnit") {
    GameObject* go = s.CreateGameObject(name);
    go->tag(tag);
    go->layer(kEnemyLayer);
    go->transform().position(at);
    auto* c = go->AddComponent<SphereCollider>();
    c->radius(0.1f);
    go->AddComponent<HealthSystem>();  // something to fight: a fighter or a pane
    return c;
  }
};

TEST_F(AssaultPartsTest, ZonesSitInFrontOfEachSideAndMirrorOnlyInX) {
  InteractZoneController *player = nullptr, *shooter = nullptr, *enemy = nullptr, *other = nullptr;
  Load([&](Scene& s) {
    player = Fighter(s, "PlayerUnit", {0, 0, 0});
    shooter = Fighter(s, "PlayerUnit", {0, 0, 0}, true);
    enemy = Fighter(s, "EnemyUnit", {0, 0, 0});
    other = Fighter(s, "Untagged", {0, 0, 0});
  });
  Frames(1);
  // In front of a fighter, x is 1 plus the configured offset: 0.5 gives 1.5 here, 0.2 gives 1.2
  // for the stop zone and 1 gives 2 for the move zone.
  EXPECT_EQ(player->AttackOffset(), Vector3(1.5f, 0, 0));
  EXPECT_EQ(shooter->AttackOffset(), Vector3(0, 0, 0)) << "a shooter's box is centred on itself";
  EXPECT_EQ(enemy->AttackOffset(), Vector3(-1.5f, 0, 0)) << "enemies' shooters and melee alike";
  EXPECT_EQ(player->StopOffset(), Vector3(1.2f, 0.3f, 0.1f));
  // Only x changes its sign for the enemy. The heights and the z offsets stay as configured, so
  // -0.3 is still -0.3 in the move zone.
  EXPECT_EQ(enemy->StopOffset(), Vector3(-1.2f, 0.3f, 0.1f));
  EXPECT_EQ(player->MoveOffset(), Vector3(2, 0.2f, -0.3f));
  EXPECT_EQ(enemy->MoveOffset(), Vector3(-2, 0.2f, -0.3f));
  // A tag of neither side gets zero offsets, even from a config that has others.
  EXPECT_EQ(other->AttackOffset(), Vector3(0, 0, 0));
  EXPECT_EQ(other->StopOffset(), Vector3(0, 0, 0));
}

TEST_F(AssaultPartsTest, TheAttackZoneAnswersInTheWorldsOrderAndFollowsTheFighter) {
  InteractZoneController* player = nullptr;
  Collider *far = nullptr, *near = nullptr, *hidden = nullptr;
  Load([&](Scene& s) {
    player = Fighter(s, "PlayerUnit", {0, 0, 0});
    // The farther target is created first, so the order of creation and the order of distance
    // disagree and the result shows which one is used.
    far = Target(s, "Far", {1.9f, 0, 0});
    near = Target(s, "Near", {1.1f, 0, 0});
    // Stands in the very middle of the attack box, at 1.5, so only its layer can keep it out.
    hidden = Target(s, "Hidden", {1.5f, 0, 0});
    hidden->gameObject().layer(LayerMask::NameToLayer("Ignore Raycast"));
    // A wall or a door panel on the fighters' layer takes no damage: no one to strike.
    GameObject* wall = s.CreateGameObject("Wall");
    wall->layer(kEnemyLayer);
    wall->transform().position({1.3f, 0, 0});
    // The wall is on the right layer and within reach, but has no HealthSystem, and that alone
    // leaves it out.
    wall->AddComponent<BoxCollider>()->size({0.1f, 1, 1});
  });
  Frames(1);
  auto found = player->AttackColliders();
  ASSERT_EQ(found.size(), 2u) << "a closed room's fighter is on a layer the zone leaves out, and a wall is no one";
  EXPECT_EQ(found[0], far) << "no sorting by distance";
  EXPECT_EQ(found[1], near);
  // The box moves along with the fighter, its centre now at -3.5, far from the nearest target at
  // 1.1.
  player->transform().position({-5, 0, 0});
  // No frame runs between the move and the query, so the new position is handed to the physics
  // world by hand.
  Physics::SyncTransforms();
  EXPECT_TRUE(player->AttackColliders().empty());
}

TEST_F(AssaultPartsTest, TheAttackIndexAlternatesStartingWithOne) {
  MeleeCombat* combat = nullptr;
  Load([&](Scene& s) {
    System(s);
    combat = s.CreateGameObject("F")->AddComponent<MeleeCombat>();
  });
  Random::InitState(7);
  int last = 0;
  std::vector<int> seen;
  // Each draw leaves out the one before. With only 0 and 1 to choose from, one candidate remains:
  // last starts at 0, which gives 1, then 0, then 1. The result therefore does not hang on the
  // random seed.
  for (int i = 0; i < 5; ++i) seen.push_back(last = combat->GetRandomExcept(0, 2, last));
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 1, 0, 1}));
}

TEST_F(AssaultPartsTest, HopRulesLimitTiltAndSpeed) {
  MoveControllerConfig c;
  c.minRotation = -5;
  c.maxRotation = 5;
  c.move = {3, 2, 0};
  // The enemies' hop is the player's mirrored in x: 3 becomes -3 and the upward 2 is kept.
  EXPECT_EQ(c.EnemyMove(), Vector3(-3, 2, 0));
  Rigidbody* rb = nullptr;
  Load([&](Scene& s) {
    GameObject* go = s.CreateGameObject("Body");
    rb = go->AddComponent<Rigidbody>();
    rb->useGravity(false);
    go->AddComponent<SphereCollider>();
  });
  Transform& t = rb->transform();
  t.eulerAngles({10, 20, 350});
  hop_rules::LimitTilt(t, c);
  EXPECT_NEAR(t.eulerAngles().z, 355, 1e-3) << "350 reads as -10 and is held at -5";
  EXPECT_NEAR(t.eulerAngles().x, 10, 1e-3);
  EXPECT_NEAR(t.eulerAngles().y, 20, 1e-3);
  // A tilt of 3 lies between -5 and 5 and must come back unchanged.
  t.eulerAngles({0, 0, 3});
  hop_rules::LimitTilt(t, c);
  EXPECT_NEAR(t.eulerAngles().z, 3, 1e-3);

  Frames(1);
  rb->velocity({0, 12, 0});
  hop_rules::CapSpeed(*rb, 8);
  EXPECT_NEAR(rb->velocity().y, 8, 1e-4);
  // Exactly at the cap the velocity must not be touched at all, hence the exact comparison where
  // the capped one above allows a small error.
  rb->velocity({8, 0, 0});
  hop_rules::CapSpeed(*rb, 8);
  EXPECT_EQ(rb->velocity(), Vector3(8, 0, 0));
}

// The tilt check's own z reading must be the engine's to the bit, or a
// fighter held at its limit would be held at a slightly different angle.
TEST(HopRules, TheTiltChecksZIsTheEnginesToTheBit) {
  std::vector<Quaternion> qs;
  // Many of these lie on or just beside 90, 180 and 360 degrees, where the conversion changes its
  // case or the angle wraps. Used for x and z with four values of y, the 17 angles give 17 * 4 *
  // 17 = 1156 rotations.
  const float angles[] = {0, 0.001f, 1, 5, 30, 89.99f, 90, 90.001f, 135, 179.999f, 180, 181, 270, 354.9f, 359.99f, -5, -90};
  for (float x : angles)
    for (float y : {0.0f, 20.0f, 90.0f, 200.0f})
      for (float z : angles) qs.push_back(EulerToQuaternion(Vector3(x, y, z)));
  qs.push_back(Quaternion(2, 0, 0, 0.3f));  // not normalised
  qs.push_back(Quaternion(-1, 0, 0, 0));
  qs.push_back(Quaternion(0.5f, 0.5f, -0.5f, 0.5f));  // straight up: the gimbal case
  // A small generator with a fixed seed in place of the engine's random numbers. The unsigned
  // product wraps around by definition, so a failing value comes up again on the next run.
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The shift leaves 24 bits, as many as a float holds exactly. Dividing by 2^24 gives a value
    // from 0 up to but not including 1, which is then stretched to the range from -1 to 1.
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;
  };
  // The components are drawn independently, so these quaternions are in general not of unit length
  // and test the reading beyond proper rotations.
  for (int i = 0; i < 2000; ++i) qs.push_back(Quaternion(next(), next(), next(), next()));
  for (const Quaternion& q : qs) {
    const float want = QuaternionToEuler(q).z;
    const float got = hop_rules::EulerZ(q);
    // Comparing the bytes is stricter than ==, which takes 0 and -0 for equal and would fail on
    // two identical NaNs.
    ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0)
        << "q (" << q.w << ", " << q.x << ", " << q.y << ", " << q.z << "): " << got << " for " << want;
  }
}

TEST_F(AssaultPartsTest, AnEnemyFloorEmptiesOnItsOwnLastDeathOnly) {
  UnitContainer* floor = nullptr;
  Template::Scripts::Signal::SignalBus* bus = nullptr;
  Load([&](Scene& s) {
    System(s);
    GameObject* go = s.CreateGameObject("Floor");
    floor = go->AddComponent<UnitContainer>();
    floor->isEnemyContainer = true;
    // Section and floor get different numbers, so a signal that matches only one of them can be
    // told from a full match.
    floor->sectionOfFloor = 2;
    floor->floorID = 1;
    for (int i = 0; i < 3; ++i) {
      GameObject* u = s.CreateGameObject("Enemy");
      u->transform().SetParent(&go->transform(), false);
      u->AddComponent<Unit>();
    }
  });
  // The bus belongs to the loaded scene's container, so it can be fetched only after Load.
  bus = &engine.activeScene().FindByName("System")->GetComponent<Template::Scripts::DI::MonoDI>()->signal();
  // The floor's count is read after the start signal, with its three fighters already placed under
  // it.
  bus->Fire(OnStartGame{.IsGameStarted = true});
  EXPECT_TRUE(floor->floorHasUnits);
  EXPECT_EQ(floor->currentUnitCount, 3);
  for (Unit* u : floor->GetComponentsInChildren<Unit>()) EXPECT_EQ(u->floorID, 1) << "the container writes the floor";

  const OnUnitDie mine{.IsEnemyUnit = true, .SectorID = 2, .FloorID = 1};
  // Three near misses: another section, another floor and the other side. None of them may lower
  // the count.
  bus->Fire(OnUnitDie{.IsEnemyUnit = true, .SectorID = 3, .FloorID = 1});
  bus->Fire(OnUnitDie{.IsEnemyUnit = true, .SectorID = 2, .FloorID = 0});
  bus->Fire(OnUnitDie{.IsPlayerUnit = true, .SectorID = 0, .FloorID = 1});
  EXPECT_EQ(floor->currentUnitCount, 3) << "other floors' and sides' deaths";
  // No unit is really killed here. An enemy floor goes by the matching signals alone: two leave
  // one of the three, and the third empties it.
  bus->Fire(mine);
  bus->Fire(mine);
  EXPECT_TRUE(floor->floorHasUnits);
  bus->Fire(mine);
  EXPECT_FALSE(floor->floorHasUnits);
}

TEST_F(AssaultPartsTest, APlayerFloorRecountsItsLivingOnEachDeath) {
  UnitContainer *floor = nullptr, *empty = nullptr;
  std::vector<Unit*> units;
  Template::Scripts::Signal::SignalBus* bus = nullptr;
  Load([&](Scene& s) {
    System(s);
    GameObject* go = s.CreateGameObject("Floor");
    floor = go->AddComponent<UnitContainer>();
    empty = s.CreateGameObject("Empty")->AddComponent<UnitContainer>();
    for (int i = 0; i < 2; ++i) {
      GameObject* u = s.CreateGameObject("Fighter");
      u->transform().SetParent(&go->transform(), false);
      units.push_back(u->AddComponent<Unit>());
      // A fighter of the player counts as living by its hp, so each needs a value above zero
      // before the start.
      units.back()->hp = 5;
    }
  });
  bus = &engine.activeScene().FindByName("System")->GetComponent<Template::Scripts::DI::MonoDI>()->signal();
  bus->Fire(OnStartGame{.IsGameStarted = true});
  EXPECT_FALSE(empty->floorHasUnits) << "a floor without fighters at the start stays empty";
  // The hp has to fall before the signal is fired, because the floor recounts while handling it.
  units[0]->hp = 0;
  bus->Fire(OnUnitDie{.IsPlayerUnit = true, .FloorID = 0});
  EXPECT_TRUE(floor->floorHasUnits);
  EXPECT_EQ(floor->currentUnitCount, 1) << "the body still lies there but does not count";
  // Below zero is as dead as exactly zero, so damage beyond the last point still empties the
  // floor.
  units[1]->hp = -2;
  // The signal's section is 0 for every player fighter and is not looked at.
  bus->Fire(OnUnitDie{.IsPlayerUnit = true, .SectorID = 4, .FloorID = 0});
  EXPECT_FALSE(floor->floorHasUnits);
}

TEST_F(AssaultPartsTest, AContainerNumbersItsDoorOrElseItsWindow) {
  UnitContainer *both = nullptr, *windowOnly = nullptr;
  DoorController* door = nullptr;
  WindowController *window = nullptr, *lone = nullptr;
  Load([&](Scene& s) {
    System(s);
    // Makes a container with its numbers set while the scene is built, before the delayed linking
    // reads them.
    auto floorWith = [&](const char* name, int section, int floorID) {
      GameObject* go = s.CreateGameObject(name);
      auto* c = go->AddComponent<UnitContainer>();
      c->sectionOfFloor = section;
      c->floorID = floorID;
      return c;
    };
    // Section and floor differ on both containers, 1 and 2 here, 3 and 1 below, so swapping the
    // two numbers would show up in the checks.
    both = floorWith("Both", 1, 2);
    GameObject* d = s.CreateGameObject("Door");
    d->transform().SetParent(&both->transform(), false);
    door = d->AddComponent<DoorController>();
    GameObject* w = s.CreateGameObject("Window");
    w->transform().SetParent(&both->transform(), false);
    window = w->AddComponent<WindowController>();
    windowOnly = floorWith("WindowOnly", 3, 1);
    GameObject* w2 = s.CreateGameObject("Window");
    w2->transform().SetParent(&windowOnly->transform(), false);
    lone = w2->AddComponent<WindowController>();
  });
  // The linking waits a short while after the load. The two checks bracket it: not yet done at
  // 0.05 seconds, done by 0.15.
  RunFor(0.05f);
  EXPECT_FALSE(both->door) << "linked only after the building's numbering";
  RunFor(0.1f);
  EXPECT_EQ(both->door.get(), door);
  EXPECT_EQ(door->doorSector, 1);
  EXPECT_EQ(door->doorFloor, 2);
  // The window under the same floor keeps its initial 0, because a container that finds a door
  // does not go on to number a window.
  EXPECT_EQ(window->sectorId, 0) << "with a door, the window gets nothing";
  EXPECT_EQ(lone->windowId, 1) << "the window's number is its floor";
  EXPECT_EQ(lone->sectorId, 3);
}

}  // namespace
