// Bullets and hops in the small fight scene.
#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "game/scenarios/assault_fixture.h"
#include "game/units/bullet.h"
#include "game/units/health_system.h"
#include "game/units/interact_zone_controller.h"
#include "game/units/melee_combat.h"
#include "game/units/move_controller_enemy_unit.h"
#include "game/units/move_controller_player_unit.h"
#include "game/units/shooting_combat.h"

namespace assault_test {
namespace {

class CombatMoveTest : public AssaultScene {
 protected:
  Bullet* Fire(const engine::Vector3& at, bool moveRight) {
    auto* shooter = Get<ShootingCombat>("PlayerSide/Floor 0/Shooter A");
    if (!shooter || !shooter->bullet) {
      ADD_FAILURE() << "the shooter has no bullet template";
      return nullptr;
    }
    Bullet* b = engine::Instantiate(shooter->bullet.get());
    b->transform().position(at);
    b->MoveBullet(3, moveRight);
    return b;
  }
  // The section's first floor opens, as its door's kick does; its enemies
  // come alive 0.3 s later.
  void OpenBottomRoom() {
    At("Building/Section 0/Floor 0/Door/Panel")->SetActive(false);
    bus->Fire(OnOpenDoor{.DoorSector = 0, .DoorFloor = 0});
    RunFor(0.4f);
  }
  void Place(Unit* u, engine::Vector3 at) {
    auto* rb = u->GetComponent<engine::Rigidbody>();
    rb->MovePosition(at);
    rb->velocity({0, 0, 0});
  }
};

TEST_F(CombatMoveTest, ABulletFliesStraightAndDiesAfterFourSeconds) {
  StartFight();
  const engine::Vector3 start(-26, 6, 0);  // open air, nothing to meet
  engine::Ref<Bullet> b(Fire(start, false));
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->CompareTag("PlayerBullet"));
  RunFor(1);
  ASSERT_TRUE(b);
  // Along -x only, at the template's speed: no gravity, no aim.
  EXPECT_NEAR(b->transform().position().x, start.x - b->time * 1.0f, b->time * 2 * kFrame);
  EXPECT_FLOAT_EQ(b->transform().position().y, start.y);
  RunFor(2.9f);
  EXPECT_TRUE(b) << "alive before its four seconds";
  RunFor(0.2f);
  EXPECT_FALSE(b) << "gone after four seconds without a hit";
}

TEST_F(CombatMoveTest, ABulletDiesOnTheDoorAndHurtsNobodyBehindIt) {
  StartFight();
  Unit* behind = Fighter("Building/Section 0/Floor 0/Enemy A");
  const int hp = behind->hp;
  engine::Ref<Bullet> b(Fire({-3, 1.1f, 0}, true));
  ASSERT_TRUE(b);
  float lastX = b->transform().position().x;
  for (int i = 0; i < 60 && b; ++i) {
    lastX = b->transform().position().x;
    Frames(1);
  }
  EXPECT_FALSE(b) << "the door's volume stops it";
  EXPECT_LT(lastX, 0.0f) << "it never got past the door";
  RunFor(1);
  EXPECT_EQ(behind->hp, hp);
}

TEST_F(CombatMoveTest, AFreePlayerFighterHopsEveryDelayPlusTheFrameOfItsNextPass) {
  // Alone on open ground: nothing in its stop zone, no entrance near.
  Unit* u = Fighter("PlayerSide/Floor 0/Melee A");
  u->transform().position({-26, 0.6f, 0});
  auto* move = u->GetComponent<MoveControllerPlayerUnit>();
  ASSERT_NE(move, nullptr);
  ASSERT_NEAR(move->moveControllerConfig->delay, 0.4f, 1e-6);
  auto* rb = u->GetComponent<engine::Rigidbody>();
  StartFight();

  // A hop is a velocity change of `move` along +x; nothing else speeds the fighter up.
  std::vector<long long> hops;
  float vx = rb->velocity().x;
  for (int i = 0; i < 60 * 5 && (hops.empty() || engine.frameCount < hops.front() + 120); ++i) {
    Frames(1);
    const float now = rb->velocity().x;
    if (now - vx > 0.5f * move->moveControllerConfig->move.x) hops.push_back(engine.frameCount);
    vx = now;
  }
  ASSERT_FALSE(hops.empty()) << "the fighter never hopped";
  // At 60 frames a second a pass is the 0.4 s wait (24 frames) and one frame
  // for the pass to test its start condition again: 25 frames, so 5 hops in
  // the 2 s (120 frames) from the first.
  std::vector<long long> within;
  for (long long f : hops)
    if (f < hops.front() + 120) within.push_back(f);
  EXPECT_EQ(within.size(), 5u);
  for (std::size_t i = 1; i < within.size(); ++i) EXPECT_EQ(within[i] - within[i - 1], 25) << "hop " << i;
}


TEST_F(CombatMoveTest, AMeleeStrikeHurtsOnlyTheFirstEnemyTheZoneReturns) {
  StartFight();
  OpenBottomRoom();
  Unit* fighter = Fighter("PlayerSide/Floor 0/Melee A");
  Unit* a = Fighter("Building/Section 0/Floor 0/Enemy A");
  Unit* b = Fighter("Building/Section 0/Floor 0/Enemy B");
  Unit* c = Fighter("Building/Section 0/Floor 0/Enemy C");
  // All three in the box; the first in the world's order stands farthest.
  // Held still on open ground, away from the others.
  for (Unit* u : {fighter, a, b, c}) u->GetComponent<engine::Rigidbody>()->isKinematic(true);
  Place(fighter, {-24, 0.6f, 0});
  Place(a, {-23.3f, 0.6f, 0.6f});
  Place(b, {-23.3f, 0.6f, -0.6f});
  Place(c, {-23.25f, 0.6f, 0});
  Frames(2);
  auto zone = fighter->GetComponent<InteractZoneController>()->AttackColliders();
  ASSERT_GE(zone.size(), 3u);
  ASSERT_EQ(&zone.front()->gameObject(), &a->gameObject()) << "the world answers in the order the colliders joined";
  auto* melee = fighter->GetComponent<MeleeCombat>();
  ASSERT_TRUE(melee->isFighting);

  const int hpA = a->hp, hpB = b->hp, hpC = c->hp;
  // A loss counter that lags behind the five fighters still standing is
  // resynced by the next strike.
  state->remainingPlayerUnits = 1;
  melee->StartAttack();  // the strike event of the attack animation
  EXPECT_EQ(state->remainingPlayerUnits, 5);
  EXPECT_EQ(a->hp, hpA - fighter->damage);
  EXPECT_EQ(b->hp, hpB) << "one victim per strike";
  EXPECT_EQ(c->hp, hpC) << "nearest, but not first";
  melee->StartAttack();
  EXPECT_EQ(a->hp, hpA - 2 * fighter->damage);
  EXPECT_EQ(b->hp + c->hp, hpB + hpC);
}

TEST_F(CombatMoveTest, AShotHitsTheFirstEnemyOnItsWayAndOnlyOnce) {
  StartFight();
  OpenBottomRoom();
  Unit* shooter = Fighter("PlayerSide/Floor 0/Shooter A");
  Unit* nearer = Fighter("Building/Section 0/Floor 0/Enemy A");
  Unit* behind = Fighter("Building/Section 0/Floor 0/Enemy B");
  for (Unit* u : {shooter, nearer, behind}) u->GetComponent<engine::Rigidbody>()->isKinematic(true);
  Place(shooter, {-22, 0.6f, 0});
  Place(nearer, {-19.5f, 0.6f, 0});
  Place(behind, {-18.9f, 0.6f, 0});
  Frames(2);
  auto* gun = shooter->GetComponent<ShootingCombat>();
  ASSERT_TRUE(gun->isFighting);
  const int hpNear = nearer->hp, hpBehind = behind->hp;
  gun->StartAttack();
  RunFor(1);
  EXPECT_EQ(nearer->hp, hpNear - shooter->damage) << events.Text();
  EXPECT_EQ(behind->hp, hpBehind) << "the bullet flies on for 0.1 s after its hit, harmless";
  std::size_t bullets = 0;
  for (engine::GameObject* r : engine.activeScene().GetRootGameObjects())
    if (r->GetComponent<Bullet>()) ++bullets;
  EXPECT_EQ(bullets, 0u) << "destroyed after its hit";
}

// A shooter pressed against a pane fires from a muzzle already past the
// pane's near face: the shot starts overlapping it and must still break it.
TEST_F(CombatMoveTest, AShotFiredFromInsideAPaneHitsIt) {
  StartFight();
  engine::GameObject* pane = engine::GameObject::Create("Pane");
  pane->tag("EnemyUnit");
  pane->layer(engine::LayerMask::NameToLayer("Enemy"));
  pane->transform().position({-20, 1.2f, 0});
  pane->transform().localScale({0.05f, 2.1f, 1.4f});
  pane->AddComponent<engine::BoxCollider>();
  auto* glass = pane->AddComponent<HealthSystem>();
  glass->isObstacle = true;
  glass->hp = 3;
  Frames(2);
  // Steps far apart, as on a frame between two steps: what the trigger pass
  // sees of a shot is where it stands at a step.
  engine.fixedDeltaTime = 0.1f;
  engine::Ref<Bullet> b(Fire({-20 + 0.025f + 0.1f, 1.1f, 0}, true));  // radius 0.12: 2 cm inside
  ASSERT_TRUE(b);
  RunFor(0.5f);
  EXPECT_LT(glass->hp, 3) << "the shot flew out of the pane and left it whole\n" << events.Text();
}

TEST_F(CombatMoveTest, AFightingFighterIsHeldInPlaceOnlyOnALongFrame) {
  StartFight();
  OpenBottomRoom();
  Unit* fighter = Fighter("PlayerSide/Floor 0/Melee A");
  Unit* enemy = Fighter("Building/Section 0/Floor 0/Enemy A");
  for (Unit* u : {fighter, enemy}) u->GetComponent<engine::Rigidbody>()->isKinematic(true);
  Place(fighter, {-24, 0.6f, 0});
  Place(enemy, {-23.3f, 0.6f, 0});
  Frames(2);
  auto* rb = fighter->GetComponent<engine::Rigidbody>();
  ASSERT_TRUE(fighter->GetComponent<MeleeCombat>()->isFighting);
  rb->drag(5);
  engine.Frame(0.2f);
  EXPECT_FLOAT_EQ(rb->drag(), 5) << "on the ground and free to strike, the drag is left alone";
  engine.Frame(0.25f);
  EXPECT_FLOAT_EQ(rb->drag(), 100) << "a long frame holds the fighter on its target";
  Place(enemy, {-10, 0.6f, 0});
  Frames(2);
  EXPECT_FALSE(fighter->GetComponent<MeleeCombat>()->isFighting);
  EXPECT_FLOAT_EQ(rb->drag(), 0.3f);
}

TEST_F(CombatMoveTest, EnemiesMoveAndStrikeOnlyOnceTheirRoomIsOpen) {
  StartFight();
  Unit* victim = Fighter("PlayerSide/Floor 0/Melee A");
  Unit* byDoor = Fighter("Building/Section 0/Floor 0/Enemy A");
  Unit* byWindow = Fighter("Building/Section 0/Floor 1/Enemy D");
  auto* doorMove = byDoor->GetComponent<MoveControllerEnemyUnit>();
  auto* windowMove = byWindow->GetComponent<MoveControllerEnemyUnit>();
  // An enemy with a player fighter in its reach before its room opens.
  for (Unit* u : {victim, byDoor}) u->GetComponent<engine::Rigidbody>()->isKinematic(true);
  Place(victim, {-24.7f, 0.6f, 0});
  Place(byDoor, {-24, 0.6f, 0});
  Frames(2);
  const int hp = victim->hp;
  byDoor->GetComponent<MeleeCombat>()->StartAttack();
  EXPECT_EQ(victim->hp, hp) << "no strike from a closed room";
  EXPECT_FALSE(doorMove->enableMoveByInteractable);

  bus->Fire(IsWindow{.WindowID = 1, .SectorID = 1});  // another section's window
  bus->Fire(OnOpenDoor{.DoorSector = 1, .DoorFloor = 0});  // another section's door
  bus->Fire(OnOpenDoor{.DoorSector = 0, .DoorFloor = 2});  // another floor's door
  EXPECT_FALSE(doorMove->enableMoveByInteractable);
  EXPECT_FALSE(windowMove->enableMoveByInteractable);
  bus->Fire(OnOpenDoor{.DoorSector = 0, .DoorFloor = 0});
  EXPECT_TRUE(doorMove->enableMoveByInteractable) << "through a door, at once";
  bus->Fire(IsWindow{.WindowID = 1, .SectorID = 0});
  RunFor(1.4f);
  EXPECT_FALSE(windowMove->enableMoveByInteractable);
  RunFor(0.2f);
  EXPECT_TRUE(windowMove->enableMoveByInteractable) << "through a window, 1.5 s later";
  byDoor->GetComponent<MeleeCombat>()->StartAttack();
  EXPECT_EQ(victim->hp, hp - byDoor->damage);
}

TEST_F(CombatMoveTest, TheDefeatLineSkipsATargetWithoutABubble) {
  StartFight();
  OpenBottomRoom();
  Unit* fighter = Fighter("PlayerSide/Floor 0/Melee A");
  Unit* enemy = Fighter("Building/Section 0/Floor 0/Enemy A");
  for (Unit* u : {fighter, enemy}) u->GetComponent<engine::Rigidbody>()->isKinematic(true);
  Place(fighter, {-24, 0.6f, 0});
  Place(enemy, {-23.3f, 0.6f, 0});
  Frames(2);
  state->remainingPlayerUnits = 0;  // the loss: the last enemy faced would speak
  RunFor(0.5f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << "these enemies carry no speech bubble";
}

}  // namespace
}  // namespace assault_test
