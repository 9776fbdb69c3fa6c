// The shipped fighter prefabs in a small scene loaded from content, headless
// at a fixed frame time: level, armour, death, kick, reward, rooms opening and
// falling out of the world. When a check fails, the fight's deaths and the
// fighters' state are printed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/app.h"
#include "engine/animation/animator.h"
#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/text.h"
#include "framework/injection/mono_di.h"
#include "game/hud/money_system.h"
#include "game/building/dialogue_controller.h"
#include "game/units/combat_system.h"
#include "game/units/bullet.h"
#include "game/units/health_system.h"
#include "game/units/interact_zone_controller.h"
#include "game/units/shooting_combat.h"
#include "game/units/unit_physics_controller.h"
#include "game/units/unit.h"

namespace {

using namespace engine;

// Keeps a copy of every death signal in order of arrival, so tests can count deaths as well as
// read their fields. Describe subscribes On to the signal.
class Deaths : public Template::Scripts::DI::InjectedMono {
 public:
  std::vector<OnUnitDie> seen;
  static void Describe(Template::Scripts::DI::Schema<Deaths>& s) { s.Sub(&Deaths::On); }

 private:
  void On(const OnUnitDie& d) { seen.push_back(d); }
};

class FighterScenario : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60;
  void SetUp() override {
    app::RegisterGameTypes();
    // The process id keeps test runs going on side by side out of each other's folder, and
    // removing it first clears what an earlier process with the same id may have left.
    dir = std::filesystem::temp_directory_path() / ("breachline-fighters-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // Set before the scene is loaded, so that everything in it starts from empty preferences.
    PlayerPrefs::SetDataFolder(dir);
    assets::Problems problems;
    // Layers come from the content and are applied before the scene is built, since the fighters
    // and the checks refer to them by name.
    app::ApplyLayers(content.Layers(problems));
    ASSERT_TRUE(problems.empty()) << problems.front().Line();
    // ADD_FAILURE does not stop the test, so every problem of the file is listed and not just the
    // first.
    for (const auto& p : content.ValidateFile("scenes/test/fighters.json")) ADD_FAILURE() << p.Line();
    e.SetBuildList({{"fighters", [this](Scene& s) {
                       for (const auto& p : content.BuildScene("scenes/test/fighters.json", s)) ADD_FAILURE() << p.Line();
                       // Added while the scene is being built, so the listener is there before the
                       // first frame and misses no death.
                       deaths = s.CreateGameObject("Deaths")->AddComponent<Deaths>();
                     }}});
    e.LoadSceneNow(0);
    e.Frame(kFrame);
    bus = &Template::Scripts::DI::MonoDI::Instance()->signal();
    money = e.activeScene().FindObjectOfType<MoneySystem>();
  }
  void TearDown() override {
    PlayerPrefs::SetDataFolder(dir / "unused");
    // The writer thread may still be replacing the file.
    engine::PlayerPrefs::WaitForWrites();
    std::filesystem::remove_all(dir);
  }
  // Runs whole frames until the time has passed, rounding up: 0.05 s is 3 frames and 0.07 s is 5.
  // The small tolerance keeps a rounding error in the summed time from costing one extra frame.
  void RunFor(float seconds) {
    const double until = e.time + seconds;
    while (e.time + 1e-9 < until) e.Frame(kFrame);
  }
  // Returns null both when no object has the name and when the object has no Unit, so callers
  // check it before use.
  Unit* Fighter(const char* name) {
    GameObject* go = e.activeScene().FindByName(name);
    return go ? go->GetComponent<Unit>() : nullptr;
  }
  // What a failing check should show: every death so far and each fighter's state.
  std::string State() {
    // Streamed after a check, this text is put together only when the check fails, so it costs
    // passing runs nothing.
    std::ostringstream out;
    out << "deaths:";
    for (const auto& d : deaths->seen)
      out << " {player " << d.IsPlayerUnit << " enemy " << d.IsEnemyUnit << " section " << d.SectorID << " floor "
          << d.FloorID << "}";
    for (Unit* u : e.activeScene().FindObjectsOfType<Unit>())
      out << "\n  " << u->name() << ": tag " << u->gameObject().tag() << ", level " << u->unitLevel << ", hp " << u->hp
          << "/" << u->startHp << ", armour " << u->armor << ", at " << u->transform().position().x << ","
          << u->transform().position().y << "," << u->transform().position().z;
    return out.str();
  }

  std::filesystem::path dir;
  // Declared before the engine and so destroyed after it, because the engine's build list holds a
  // function that reads from this content.
  assets::Content content{app::FindContent("")};
  LogCapture log;
  Engine e;
  Deaths* deaths = nullptr;
  Template::Scripts::Signal::SignalBus* bus = nullptr;
  MoneySystem* money = nullptr;
};

TEST_F(FighterScenario, AnEnemyOfLevel3FightsWithItsEntryAndDiesOnceIntoARagdoll) {
  Unit* enemy = Fighter("Enemy");
  ASSERT_NE(enemy, nullptr) << State();
  assets::Problems problems;
  auto melee = content.LoadAsset<UnitLevelConfig>("configs/unit_levels_melee.json", problems);
  ASSERT_TRUE(melee && problems.empty());
  const UnitCharacteristics& entry = *melee->ForLevel(3);
  EXPECT_EQ(enemy->hp, entry.hp) << State();
  EXPECT_EQ(enemy->armor, entry.armor);
  EXPECT_EQ(enemy->moneyReward, entry.moneyReward);
  auto* levelText = enemy->transform().Find("Badge")->Find("Canvas")->Find("Level")->gameObject().GetComponent<Text>();
  EXPECT_EQ(levelText->text, "LVL 3");
  EXPECT_EQ(enemy->gameObject().layer(), LayerMask::NameToLayer("Ignore Raycast"));
  EXPECT_EQ(enemy->characterType, 1);
  // Its speech bubble, shown or not, never takes a tap meant for the board.
  auto* dialogue = enemy->GetComponent<DialogueController>();
  ASSERT_NE(dialogue, nullptr);
  ASSERT_TRUE(dialogue->dialoguePopUp && dialogue->dialogueText);
  EXPECT_FALSE(dialogue->dialoguePopUp->raycastTarget);
  EXPECT_FALSE(dialogue->dialogueText->raycastTarget);

  bus->Fire(OnStartGame{.IsGameStarted = true});
  RunFor(0.5f);
  // Through the armour first, then the health.
  auto* health = enemy->GetComponent<HealthSystem>();
  health->DecreaseHP(entry.armor - 1, false);
  EXPECT_EQ(enemy->armor, 1);
  EXPECT_EQ(enemy->hp, entry.hp);
  health->DecreaseHP(11, true);
  EXPECT_EQ(enemy->armor, 0);
  EXPECT_EQ(enemy->hp, entry.hp - 10) << State();
  const int before = money->PlayerMoney();
  health->DecreaseHP(entry.hp - 10, false);
  EXPECT_EQ(enemy->gameObject().tag(), "Dead") << State();
  for (Rigidbody* rb : enemy->GetComponentsInChildren<Rigidbody>())
    EXPECT_EQ(rb->gameObject().layer(), LayerMask::NameToLayer("Dead")) << rb->name();
  ASSERT_EQ(deaths->seen.size(), 1u) << State();
  EXPECT_TRUE(deaths->seen[0].IsEnemyUnit);
  EXPECT_EQ(deaths->seen[0].SectorID, 1);
  auto* body = enemy->GetComponent<Rigidbody>();
  // The weapon flies off past the camera on its own, and is gone once long out of sight.
  Ref<GameObject> weapon = enemy->GetComponent<UnitPhysicsController>()->weapon;
  ASSERT_TRUE(weapon);
  EXPECT_EQ(weapon->transform().parent(), nullptr);
  RunFor(0.05f);
  ASSERT_TRUE(weapon);
  EXPECT_LT(weapon->GetComponent<Rigidbody>()->velocity().z, -10);
  EXPECT_GT(body->velocity().z, -5) << "no kick yet";
  RunFor(0.07f);
  EXPECT_LT(body->velocity().z, -8) << "kicked along -z 0.1 s after the death\n" << State();
  health->DecreaseHP(100, false);
  RunFor(3);
  EXPECT_EQ(money->PlayerMoney(), before + entry.moneyReward) << "the reward, once";
  EXPECT_EQ(deaths->seen.size(), 1u) << State();
  // The ragdoll lies still out of the line, on the ground, whole.
  float fastest = 0;
  for (Rigidbody* rb : enemy->GetComponentsInChildren<Rigidbody>()) {
    fastest = std::max(fastest, glm::length(rb->velocity()));
    const Collider* c = rb->GetComponent<Collider>();
    const Vector3 centre = rb->transform().TransformPoint(c ? c->center() : Vector3(0));
    EXPECT_GT(centre.y, -0.1f) << rb->name() << " sank\n" << State();
    EXPECT_TRUE(std::isfinite(rb->transform().position().x)) << rb->name();
  }
  EXPECT_LT(fastest, 0.5f) << "at rest 3 s after the kick\n" << State();
  EXPECT_FALSE(weapon) << "a thrown weapon falls for ever: taken away";
  EXPECT_LT(enemy->transform().position().z, -1) << State();
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Dying reads as dying for either side and kind: thrown along -z, never faster
// than the kick, never below the floor, and still within 2 s of the kick.
TEST_F(FighterScenario, ARagdollIsThrownAndComesToRestWithinTwoSeconds) {
  bus->Fire(OnStartGame{.IsGameStarted = true});
  RunFor(0.5f);
  for (const char* name : {"Enemy", "Upstairs"}) {
    SCOPED_TRACE(name);
    Unit* unit = Fighter(name);
    ASSERT_NE(unit, nullptr) << State();
    const float startZ = unit->transform().position().z;
    // One point more than health and armour together kills in a single hit, whatever the shipped
    // numbers are.
    unit->GetComponent<HealthSystem>()->DecreaseHP(unit->hp + unit->armor + 1, false);
    auto bodies = unit->GetComponentsInChildren<Rigidbody>();
    ASSERT_GE(bodies.size(), 3u);
    RunFor(0.1f);  // the kick
    float fastestEver = 0, fastestAt2 = 0, lowest = 1e9f;
    std::string trace, slowest;
    // The 150 frames are 2.5 s from the kick. Speeds count as "at rest" only from frame 120, that
    // is 2 s, and the highest of the last half second is kept, so a body that pauses and then
    // moves again still fails.
    for (int frame = 0; frame < 150; ++frame) {
      e.Frame(kFrame);
      float fastest = 0;
      for (Rigidbody* rb : bodies) {
        fastest = std::max(fastest, glm::length(rb->velocity()));
        const Collider* c = rb->GetComponent<Collider>();
        lowest = std::min(lowest, rb->transform().TransformPoint(c ? c->center() : Vector3(0)).y);
      }
      fastestEver = std::max(fastestEver, fastest);
      if (frame >= 120)
        for (Rigidbody* rb : bodies)
          if (glm::length(rb->velocity()) > fastestAt2) {
            fastestAt2 = glm::length(rb->velocity());
            slowest = rb->name();
          }
      // Samples the speed and the z position every quarter second, for the failure message only.
      if (frame % 15 == 0)
        trace += " t" + std::to_string(frame) + ":" + std::to_string(fastest) + "@" +
                 std::to_string(unit->transform().position().z);
    }
    for (HingeJoint* h : unit->GetComponentsInChildren<HingeJoint>())
      trace += "\n  hinge " + h->name() + " at " + std::to_string(h->angle());
    EXPECT_LT(fastestAt2, 0.1f) << slowest << " still moving 2 s after the kick; speeds:" << trace << "\n" << State();
    EXPECT_LT(fastestEver, 25.0f) << "it flew apart:" << trace;
    EXPECT_GT(lowest, -0.1f) << "it sank";
    // Measured from the unit's own starting z, so the check does not depend on where the scene
    // places it.
    EXPECT_LT(unit->transform().position().z, startZ - 1) << "thrown out of the line\n" << State();
  }
}

// The attack clip holds the bodies between two events; an attack cut short
// (its target gone, the section cleared) must not leave them held for good.
TEST_F(FighterScenario, AnAttackLeftBeforeItsLastEventLetsTheBodiesGo) {
  bus->Fire(OnStartGame{.IsGameStarted = true});
  RunFor(0.5f);
  Unit* player = Fighter("Player");
  ASSERT_NE(player, nullptr) << State();
  auto* combat = player->GetComponent<CombatSystem>();
  ASSERT_NE(combat, nullptr);
  ASSERT_TRUE(combat->Animator);
  auto* body = player->GetComponent<Rigidbody>();
  ASSERT_FALSE(body->isKinematic()) << "dynamic in the fight";
  auto bodies = player->GetComponentsInChildren<Rigidbody>();
  std::vector<float> depth;
  for (Rigidbody* rb : bodies) depth.push_back(rb->transform().position().z);
  combat->Animator->Play("AttackSwing");
  e.Frame(kFrame);
  combat->MakeRBKinematic();  // the clip's first event
  RunFor(0.2f);               // the swing's widest: the arm turned out of the fighter's plane
  EXPECT_TRUE(body->isKinematic()) << "held while the attack plays";
  combat->Animator->Play("Idle");  // left before the second event
  e.Frame(kFrame);
  EXPECT_FALSE(body->isKinematic()) << "still held after the attack ended";
  // Let go half-way, every body held to the plane is back on it and the
  // fighter stands (a limb left off the plane tore it along for good).
  RunFor(1.0f);
  for (std::size_t i = 0; i + 1 < bodies.size(); ++i) {
    if (!(bodies[i]->constraints() & kFreezePositionZ)) continue;
    EXPECT_NEAR(bodies[i]->transform().position().z, depth[i], 0.05f) << bodies[i]->name() << " off its plane\n" << State();
  }
  EXPECT_LT(glm::length(body->velocity()), 2.0f) << "the fighter is dragged along\n" << State();
}

// A shot leaves from the shooter's chest along its line, whatever pose the
// gun arm is in, and meets the enemy standing in front.
TEST_F(FighterScenario, AShotOfTheShippedShooterHitsTheEnemyInItsLine) {
  bus->Fire(OnStartGame{.IsGameStarted = true});
  bus->Fire(OnOpenDoor{.DoorSector = 1, .DoorFloor = 0});  // the enemy's room opens: it becomes a target
  RunFor(0.5f);
  Unit* shooter = Fighter("Shooter");
  Unit* enemy = Fighter("Enemy");
  ASSERT_TRUE(shooter && enemy) << State();
  shooter->GetComponent<Rigidbody>()->MovePosition({1.5f, 0.55f, 0});
  RunFor(0.1f);
  auto* combat = shooter->GetComponent<ShootingCombat>();
  ASSERT_NE(combat, nullptr);
  // Armour and health are added up because a hit goes through the armour first and might leave the
  // health unchanged.
  const int before = enemy->hp + enemy->armor;
  // Attack is called directly, without waiting for the animation to reach its shot, so exactly one
  // bullet is expected straight away.
  combat->Attack();
  auto bullets = e.activeScene().FindObjectsOfType<Bullet>();
  ASSERT_EQ(bullets.size(), 1u) << "no shot: no target in the zone\n" << State();
  // Both positions are read before another frame runs, while the bullet is still where it was
  // created.
  const Vector3 from = bullets[0]->transform().position(), at = shooter->transform().position();
  EXPECT_NEAR(from.z, at.z, 0.02f) << "off the fighter's line";
  // The bullet may start from 0.25 below the fighter's origin to 0.05 above it.
  EXPECT_NEAR(from.y, at.y - 0.1f, 0.15f) << "not at the chest";
  RunFor(0.6f);
  EXPECT_LT(enemy->hp + enemy->armor, before) << "the shot missed\n" << State();
}

TEST_F(FighterScenario, ARoomOpeningLoosensItsEnemyAndFallingOutStillCountsAsADeath) {
  Unit* enemy = Fighter("Enemy");
  Unit* upstairs = Fighter("Upstairs");
  Unit* player = Fighter("Player");
  ASSERT_TRUE(enemy && upstairs && player) << State();
  bus->Fire(OnStartGame{.IsGameStarted = true});
  RunFor(0.5f);
  EXPECT_FALSE(player->GetComponent<Rigidbody>()->isKinematic()) << "players loosen after their turn";
  EXPECT_TRUE(enemy->GetComponent<Rigidbody>()->isKinematic());
  bus->Fire(OnOpenDoor{.DoorSector = 1, .DoorFloor = 0});
  // No frame runs between the signal and this check, so the body must be loosened while the signal
  // is being handled.
  EXPECT_FALSE(enemy->GetComponent<Rigidbody>()->isKinematic());
  EXPECT_TRUE(upstairs->GetComponent<Rigidbody>()->isKinematic()) << "another floor's enemy stays";
  RunFor(0.25f);
  EXPECT_EQ(enemy->gameObject().layer(), LayerMask::NameToLayer("Ignore Raycast"));
  // The layer changes after a delay: not yet at 0.25 s after the door opens, but done at 0.35 s.
  RunFor(0.1f);
  EXPECT_EQ(enemy->gameObject().layer(), LayerMask::NameToLayer("Enemy"));
  RunFor(1);
  EXPECT_GT(enemy->transform().position().y, -0.2f) << "it stands on the floor\n" << State();
  // The shipped player fighter hops along +x on its own once the fight is on.
  EXPECT_GT(player->transform().position().x, 0.8f) << State();
  EXPECT_GT(player->transform().position().y, -0.2f) << State();
  EXPECT_LT(std::abs(player->transform().position().z), 0.05f) << "it keeps to its lane\n" << State();

  // Both sides' last fighters leave the world: each is gone and counted.
  Ref<GameObject> gone(&upstairs->gameObject());
  // Far below the world, so the fighter is removed for its position without having taken damage.
  // Its death signal must still be sent, or the fight would wait for an enemy that is gone.
  upstairs->transform().position({7, -100, 0});
  e.Frame(kFrame);
  EXPECT_FALSE(gone);
  ASSERT_EQ(deaths->seen.size(), 1u) << State();
  EXPECT_TRUE(deaths->seen[0].IsEnemyUnit);
  EXPECT_EQ(deaths->seen[0].FloorID, 1);
}

}  // namespace
