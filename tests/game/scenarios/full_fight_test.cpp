// The whole fight of the small scene, from the fight button to the last
// death, with nobody touching it. Doors and windows are played by a stand-in
// that follows their rules (stand in front, wait for every floor, kick after
// the door's wait, break the glass) until the building's own arrive; the
// fighters, their zones, strikes, bullets and hops are the game's.
#include <map>

#include "engine/animation/animator.h"
#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "game/scenarios/assault_fixture.h"
#include "game/units/animator_controller.h"
#include "game/units/combat_system.h"
#include "game/units/move_controller_player_unit.h"
#include "game/units/unit_animation_controller.h"

namespace assault_test {
namespace {

// Idle until "isAttacking"; the attack loops at "animationSpeed" and strikes
// halfway through each swing.
constexpr const char* kFighterAnimator = R"({
  "parameters": [{"name": "isAttacking", "type": "bool"}, {"name": "attackIndex", "type": "int"},
                 {"name": "animationSpeed", "type": "float", "default": 1}],
  "clips": {"Idle": {"length": 1, "loop": true},
            "Attack": {"length": 0.8, "loop": true, "events": [{"time": 0.4, "function": "DamageUnit"}],
                       "curves": [{"path": "", "property": "localRotation",
                                   "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.4, "value": [0, 0, -20]},
                                            {"time": 0.8, "value": [0, 0, 0]}]}]}},
  "defaultState": "Idle",
  "states": [{"name": "Idle", "clip": "Idle"},
             {"name": "Attack", "clip": "Attack", "speedParameter": "animationSpeed"}],
  "transitions": [{"from": "Idle", "to": "Attack", "conditions": [{"parameter": "isAttacking", "mode": "if"}]},
                  {"from": "Attack", "to": "Idle", "conditions": [{"parameter": "isAttacking", "mode": "ifNot"}]}]
})";

// Each entrance goes through three stages: waiting for a fighter, counting down, open.
// PlayEntrances advances them once per frame from the test's loop, and the state lives in the
// Entrance records.
class FullFightTest : public AssaultScene {
 protected:
  struct Entrance {
    std::string path;
    bool door = false;
    int section = 0, floor = 0;
    // Engine times in seconds; -1 means not set. opensAt is set when the countdown starts,
    // targetAt when a window has opened and its glass is still to become a target.
    double opensAt = -1;
    double targetAt = -1;
    bool open = false;
  };

  // Gives every fighter its animated model: the animator on the model, the
  // event receiver beside it, and the gate of attack animations on the root.
  void AnimateFighters() {
    // One controller is built from the text above and given to every fighter's animator.
    auto controller = engine::AnimatorController::FromString(kFighterAnimator);
    for (Unit* u : engine.activeScene().FindObjectsOfType<Unit>()) {
      engine::GameObject* model = &u->transform().Find("Model")->gameObject();
      auto* animator = model->AddComponent<engine::Animator>();
      animator->runtimeAnimatorController(controller);
      auto* gate = u->gameObject().AddComponent<UnitAnimationController>();
      // The leading :: picks the game's component that receives the clip's DamageUnit event, not
      // the engine's AnimatorController built above.
      auto* receiver = model->AddComponent<::AnimatorController>();
      receiver->unit = u;
      receiver->unitAnimationController = gate;
    }
  }

  void Entrances() {
    // One door and one window per section, with the floors swapped between the two sections.
    // Nothing is listed for floor 2.
    entrances = {{"Building/Section 0/Floor 0/Door", true, 0, 0},
                 {"Building/Section 0/Floor 1/Window", false, 0, 1},
                 {"Building/Section 1/Floor 0/Window", false, 1, 0},
                 {"Building/Section 1/Floor 1/Door", true, 1, 1}};
  }

  // A player fighter of the entrance's floor standing in front of it.
  Unit* Arrived(const Entrance& e) {
    // Compares the fighter with a box on the left of the entrance: up to 1.6 in front of it, and
    // from 0.2 below to 1.4 above its origin. For an entrance at (0, 0) a fighter at (-1.2, 0.6)
    // has arrived; one at (0.1, 0.6) is already past it.
    const engine::Vector3 at = At(e.path)->transform().position();
    for (Unit* u : engine.activeScene().FindObjectsOfType<Unit>()) {
      if (!u->CompareTag("PlayerUnit") || u->floorID != e.floor) continue;
      const engine::Vector3 p = u->transform().position();
      if (p.x > at.x - 1.6f && p.x < at.x && std::abs(p.y - at.y - 0.6f) < 0.8f) return u;
    }
    return nullptr;
  }

  void PlayEntrances() {
    // Read once, so entrances that start their countdown in the same pass share the same start
    // time.
    const double now = engine.time;
    for (Entrance& e : entrances) {
      // Handled before the section test below, so glass still turns into a target if the fight has
      // moved to the next section in the meantime.
      if (e.open) {
        if (e.targetAt >= 0 && now >= e.targetAt) {
          engine::GameObject* glass = At(e.path + "/Glass");
          glass->tag("EnemyUnit");
          glass->layer(engine::LayerMask::NameToLayer("Enemy"));
          // Cleared so the glass is changed only once.
          e.targetAt = -1;
        }
        continue;
      }
      // Outside the current section an entrance neither notices a fighter nor finishes a
      // countdown.
      if (e.section != attack->globalCurrentSection) continue;
      // Once started, the countdown no longer asks whether a fighter is there; it runs out even if
      // the one who started it has left or died.
      if (e.opensAt >= 0) {
        if (now < e.opensAt) continue;
        e.open = true;
        if (e.door) {
          // The panel goes before the signal, so whoever hears it finds the doorway already clear.
          At(e.path + "/Panel")->SetActive(false);
          bus->Fire(OnOpenDoor{.DoorSector = e.section, .DoorFloor = e.floor});
        } else {
          bus->Fire(IsWindow{.WindowID = e.floor, .SectorID = e.section});
          e.targetAt = now + 0.2;
        }
        continue;
      }
      Unit* u = Arrived(e);
      if (!u) continue;
      if (e.door)
        Get<DoorController>(e.path)->unitIsInTrigger = true;
      else
        Get<WindowController>(e.path)->unitIsInTrigger = true;
      if (auto* m = u->GetComponent<MoveControllerPlayerUnit>()) m->isNearOfInteractable = true;
      // All three floors have to be ready, the top one included. If the door's fighter arrives at
      // 5 s and the window's at 7 s, and that completes the readiness, the window opens at 8 s,
      // its glass is a target at 8.2 s and the door opens at 10.1 s.
      if (attack->interactableBottomHasUnit && attack->interactableMiddleHasUnit && attack->interactableTopHasUnit)
        e.opensAt = now + (e.door ? 3.1 : 1.0);
    }
  }

  // Hit points are tested as well as the tag, so a dead fighter whose object is still in the scene
  // is not counted.
  int Living(const char* tag) {
    int n = 0;
    for (Unit* u : engine.activeScene().FindObjectsOfType<Unit>())
      if (u->CompareTag(tag) && u->hp > 0) ++n;
    return n;
  }

  std::string Board() {
    std::string out = "fighters:\n";
    for (Unit* u : engine.activeScene().FindObjectsOfType<Unit>()) {
      const engine::Vector3 p = u->transform().position();
      out += "  " + u->gameObject().name() + " [" + u->gameObject().tag() + "] hp " + std::to_string(u->hp) +
             " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") section " +
             std::to_string(u->sectionOfUnit) + " floor " + std::to_string(u->floorID) + "\n";
    }
    // Floor flags are printed as digits, bottom then middle: "10" means only the bottom one is
    // set.
    out += "section " + std::to_string(attack->globalCurrentSection) + ", under attack " +
           std::to_string(attack->floorBottomIsUnderAttack) + std::to_string(attack->floorMiddleIsUnderAttack) +
           ", at the entrances " + std::to_string(attack->interactableBottomHasUnit) +
           std::to_string(attack->interactableMiddleHasUnit) + "\n";
    return out;
  }

  std::vector<Entrance> entrances;
};

// The models are animated before the fight starts, because strikes come from the attack clip's
// event.
TEST_F(FullFightTest, TheFightPlaysFromTheStartToTheLastDeathOnItsOwn) {
  AnimateFighters();
  Entrances();
  StartFight();
  // A limit of 120 s of game time, so a fight that gets stuck ends in a failed check with the
  // story printed and does not hang.
  const double end = engine.time + 120;
  while (engine.time < end && Living("EnemyUnit") > 0 && Living("PlayerUnit") > 0) {
    // Played between frames, so the next frame already sees the opened doors and fired signals.
    PlayEntrances();
    Frames(1);
  }
  // Leaves time for what follows the last death, such as the final clear signal, before anything
  // is checked.
  RunFor(3);
  const std::string story = events.Text() + Board();
  ASSERT_EQ(Living("EnemyUnit"), 0) << "the fight did not end in a win\n" << story;
  EXPECT_GT(Living("PlayerUnit"), 0) << story;
  EXPECT_EQ(attack->globalCurrentSection, 1) << story;
  EXPECT_TRUE(attack->isLastSection);
  // One signal for the advance into section 1, one when the last is taken.
  EXPECT_EQ(events.clears, 2) << story;
  for (const Entrance& e : entrances) EXPECT_TRUE(e.open) << e.path << "\n" << story;
  std::size_t enemyDeaths = 0;
  for (const auto& line : events.lines)
    if (line.find("enemy died") != std::string::npos) ++enemyDeaths;
  EXPECT_EQ(enemyDeaths, 6u) << "one death signal per enemy\n" << story;
  EXPECT_EQ(events.restarts, 0) << story;
  // Sections are numbered 0 and 1, so 2 is one past the last: the fighters have been moved on from
  // both.
  for (Unit* u : engine.activeScene().FindObjectsOfType<Unit>())
    if (u->CompareTag("PlayerUnit")) EXPECT_EQ(u->sectionOfUnit, 2) << u->gameObject().name() << "\n" << story;
}

}  // namespace
}  // namespace assault_test
