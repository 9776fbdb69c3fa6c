// The game tier's shared classes load as content sees them: each one is
// known by its name, its editor fields carry their defaults under the names
// content uses, and a scene holding all of them injects, starts, and takes
// every signal of the game without an error.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "engine/assets/value_converter.h"
#include "engine/core/component_type.h"
#include "engine/physics/physics.h"
#include "framework/injection/mono_di.h"
#include "framework/signals/signals.h"
#include "framework/time/wait_system.h"
#include "game/board/save_units.h"
#include "game/board/skin_manager.h"
#include "game/building/citizen.h"
#include "game/building/dialogue_config.h"
#include "game/building/dialogue_controller.h"
#include "game/building/door_controller.h"
#include "game/building/floor_manager_player.h"
#include "game/building/section_floor_controller.h"
#include "game/building/section_manager_enemy.h"
#include "game/building/ui_disabler.h"
#include "game/building/window_controller.h"
#include "game/hud/flying_text.h"
#include "game/hud/money_system.h"
#include "game/hud/money_text.h"
#include "game/levels/game_state_controller.h"
#include "game/register_types.h"
#include "game/units/attack_controller.h"
#include "game/units/bullet.h"
#include "game/units/characteristics_ui_controller.h"
#include "game/units/configs.h"
#include "game/units/enemy.h"
#include "game/units/health_system.h"
#include "game/units/interact_zone_controller.h"
#include "game/units/joint_controller.h"
#include "game/units/melee_combat.h"
#include "game/units/move_controller_enemy_unit.h"
#include "game/units/move_controller_player_unit.h"
#include "game/units/shooting_combat.h"
#include "game/units/unit.h"
#include "game/units/unit_animation_controller.h"
#include "game/units/unit_container.h"
#include "game/units/unit_floor_container.h"
#include "game/units/unit_physics_controller.h"
#include "support/scene_fixture.h"

using namespace engine;
using Template::Scripts::DI::MonoDI;

namespace {

// The value of the editor field `name`, read the way the content loader writes it.
template <class V>
V EditorField(Component& c, const std::string& name) {
  // Fields are searched in their listed order and the first one with a matching name decides. The
  // name is compared as text, so a field that content knows under a different name than its C++
  // member has to be asked for by the content name.
  for (const FieldInfo& f : c.componentType().fields())
    if (f.name == name) {
      // The address comes back without a type, so the exact type is compared before the cast;
      // reading through the wrong pointer type would be undefined. The comparison allows no
      // conversion: "unitType" has to be read as UnitType, and asking for int would fail even
      // though an enum converts to one.
      if (*f.type != typeid(V)) {
        ADD_FAILURE() << c.componentType().name() << "." << name << " has another type";
        return V{};
      }
      return *static_cast<V*>(f.address(c));
    }
  // The failure is recorded without ending the test, so the checks after it still run. The caller
  // then receives a zero value.
  ADD_FAILURE() << c.componentType().name() << " has no editor field " << name;
  return V{};
}

// Each test builds its own scene or records on top of the shared scene fixture, while the type
// registration is done once for the whole suite. The tests go from the outside in: first whether a
// name can be looked up, then the values of plain records, then a full scene driven by signals,
// and last the editor fields of single components. EditorField links these to content, because it
// reaches a value through the registered field list and not through the C++ member.
class HubClassesTest : public testing_support::SceneTest {
 protected:
  // Runs once before the first test of the suite, so all five groups of types are registered by
  // the time a test looks up a name or reads a field list.
  static void SetUpTestSuite() {
    RegisterLevelsTypes();
    RegisterBoardTypes();
    RegisterUnitsTypes();
    RegisterBuildingTypes();
    RegisterHudTypes();
  }
};

TEST_F(HubClassesTest, EveryClassIsKnownToContentByItsName) {
  // The names are written out as strings and not taken from the classes, so a class registered
  // under another spelling fails here although everything still compiles. EXPECT lets one run
  // report every name that is missing.
  for (const char* name :
       {"Unit", "HealthSystem", "Enemy", "CombatSystem", "MeleeCombat", "ShootingCombat", "Bullet",
        "MoveControllerPlayerUnit", "MoveControllerEnemyUnit", "GameStateController", "AttackController",
        "InteractZoneController", "UnitContainer", "UnitFloorContainer", "SectionManagerEnemy",
        "SectionFloorController", "FloorManagerPlayer", "DoorController", "WindowController", "Citizen",
        "DialogueController", "UIDisabler", "FlyingText", "SkinManager", "UnitPhysicsController",
        "UnitAnimationController", "JointController", "CharacteristicsUIController", "MoneySystem", "MoneyText",
        "SpawnPoint", "IDManager", "SaveUnits", "SceneProgression", "FirstScene"})
    EXPECT_NE(ComponentType::FindByName(name), nullptr) << name;
  for (const char* name : {"GizmosConfig", "MoveControllerConfig", "JointConfig", "DialogueConfig", "ShopConfig"}) {
    const assets::RecordType* record = assets::RecordType::FindByName(name);
    // This check stops the test, unlike the one for components, because the next line reads
    // through the pointer.
    ASSERT_NE(record, nullptr) << name;
    EXPECT_TRUE(record->asset) << name;
  }
  // UnitType is an enum used as an editor field, so it is looked up among the value converters by
  // its type and not by a name.
  EXPECT_NE(assets::Converters::Find(typeid(UnitType)), nullptr);
}

TEST_F(HubClassesTest, ConfigRecordsHoldTheirDefaults) {
  const GizmosConfig gizmos;
  // Exact comparison of floats is fine here: the defaults are compared with literals and no
  // arithmetic lies between them.
  EXPECT_EQ(gizmos.attackOffset, 1.0f);
  EXPECT_EQ(gizmos.stopRange, 1.01f);
  MoveControllerConfig move;
  EXPECT_EQ(move.delay, 0.4f);
  // Three different values make a swapped axis visible. The player's move returns them as they are
  // and the enemy's turns only x around, so (2, 3, 4) becomes (-2, 3, 4).
  move.move = {2, 3, 4};
  EXPECT_EQ(move.PlayerMove(), Vector3(2, 3, 4));
  EXPECT_EQ(move.EnemyMove(), Vector3(-2, 3, 4));
  const JointConfig joints;
  EXPECT_TRUE(joints.joint1ConfigEnable && joints.joint2ConfigEnable && joints.joint3ConfigEnable);
  EXPECT_TRUE(DialogueConfig{}.dialogs.empty());
  // The two enums number the same kinds differently: Melee is 0 in UnitType but 1 in
  // characterType, and Shooting is 1 and 2. A plain cast from one to the other would turn Shooting
  // into Melee, so code that crosses between them has to shift by one.
  EXPECT_EQ(static_cast<int>(UnitType::Melee), 0);
  EXPECT_EQ(static_cast<int>(UnitType::Shooting), 1);
  EXPECT_EQ(characterType::Melee, 1);
  EXPECT_EQ(characterType::Shooting, 2);
}

TEST_F(HubClassesTest, ASceneOfAllHubClassesInjectsStartsAndTakesEverySignal) {
  // Kept as the base type because EditorField takes any component. The scene builder fills it in,
  // and it is read after the signals.
  Component* fighter = nullptr;
  Load([&](Scene& s) {
    GameObject* sys = s.CreateGameObject("System");
    sys->AddComponent<MonoDI>();
    sys->AddComponent<Template::Scripts::WaitSystem>();
    sys->AddComponent<SaveUnits>();
    sys->AddComponent<MoneySystem>();

    GameObject* level = s.CreateGameObject("Level");
    level->AddComponent<GameStateController>();
    level->AddComponent<UIDisabler>();
    level->AddComponent<SectionManagerEnemy>();
    GameObject* hud = s.CreateGameObject("Money");
    hud->AddComponent<MoneyText>();

    // The player's side is a chain of three objects, PlayerSide over Floor0 over Fighter, with the
    // attack and floor manager at the top, the containers in the middle and the unit at the
    // bottom. The enemy further down gets no parent.
    GameObject* player = s.CreateGameObject("PlayerSide");
    player->AddComponent<AttackController>();
    player->AddComponent<FloorManagerPlayer>();
    GameObject* floor = s.CreateGameObject("Floor0");
    floor->transform().SetParent(&player->transform());
    floor->AddComponent<UnitContainer>();
    floor->AddComponent<UnitFloorContainer>();

    GameObject* f = s.CreateGameObject("Fighter");
    // The two sides carry different tags, PlayerUnit here and EnemyUnit below, while both share
    // the Unit class.
    f->tag("PlayerUnit");
    f->transform().SetParent(&floor->transform());
    f->AddComponent<Rigidbody>();
    fighter = f->AddComponent<Unit>();
    f->AddComponent<HealthSystem>();
    f->AddComponent<MeleeCombat>();
    f->AddComponent<MoveControllerPlayerUnit>();
    f->AddComponent<InteractZoneController>();
    f->AddComponent<UnitPhysicsController>();
    f->AddComponent<UnitAnimationController>();
    f->AddComponent<JointController>();
    f->AddComponent<CharacteristicsUIController>();
    f->AddComponent<SkinManager>();

    GameObject* e = s.CreateGameObject("Enemy");
    e->tag("EnemyUnit");
    e->AddComponent<Rigidbody>();
    e->AddComponent<Unit>();
    e->AddComponent<Enemy>();
    e->AddComponent<ShootingCombat>();
    e->AddComponent<MoveControllerEnemyUnit>();
    s.CreateGameObject("Bullet")->AddComponent<Bullet>();

    GameObject* section = s.CreateGameObject("Section0");
    section->AddComponent<SectionFloorController>();
    section->AddComponent<DoorController>();
    section->AddComponent<WindowController>();
    GameObject* citizen = s.CreateGameObject("Citizen");
    citizen->AddComponent<DialogueController>();
    citizen->AddComponent<Citizen>();
    GameObject* flying = s.CreateGameObject("FlyingText");
    flying->SetActive(false);  // waits switched off, as it does on its owner
    flying->AddComponent<FlyingText>();
  });
  // Gives the components their first frames before a signal is fired, so the handlers meet a scene
  // that is already running.
  Frames(2);

  // The signals are fired back to back with no frame between them, so the handlers also have to
  // cope with a door opening or a rescue while earlier reactions are pending. Sector, floor and
  // window numbers are all 0, the same number the section and window fields have by default.
  auto& bus = MonoDI::Instance()->signal();
  bus.Fire(OnStartGame{.IsGameStarted = true, .HUDState = false});
  bus.Fire(OnGameStateControllerStart{});
  bus.Fire(OnUnitDie{.IsPlayerUnit = false, .IsEnemyUnit = true, .SectorID = 0, .FloorID = 0});
  bus.Fire(OnOpenDoor{.DoorSector = 0, .DoorFloor = 0});
  bus.Fire(IsWindow{.WindowID = 0, .SectorID = 0});
  bus.Fire(OnFinishClearSection{});
  bus.Fire(OnRescue{.CitizenFloor = 0});
  bus.Fire(OnShowCitizenDialogue{});
  bus.Fire(OnStopPhysics{});
  bus.Fire(GameStartedEnd{});
  bus.Fire(OnInstantiateUnit{});
  bus.Fire(Project::Scripts::DragAndDrop::OnDestroy{});
  bus.Fire(OnStartLevel{});
  bus.Fire(OnMoveCameraOnStart{.IsRescueHostage = true});
  // Work that a handler put off to a later frame gets its chance to run, and to log, before the
  // log is read.
  Frames(2);

  // Nothing is asserted about what the signals did; the log is the verdict. A warning fails the
  // test just as an error does, and each message becomes its own failure, so one run shows them
  // all.
  for (const auto& m : log.Messages(LogLevel::Warning)) ADD_FAILURE() << m;
  for (const auto& m : log.Messages(LogLevel::Error)) ADD_FAILURE() << m;
  ASSERT_NE(fighter, nullptr);
  EXPECT_EQ(EditorField<int>(*fighter, "unitLevel"), 1);
  // The value 1 is characterType::Melee, which fits the MeleeCombat on this fighter. The field is
  // registered as a plain int, so it is read as int and not as the enum.
  EXPECT_EQ(EditorField<int>(*fighter, "characterType"), 1);
}

TEST_F(HubClassesTest, EditorFieldsCarryTheirDefaultsUnderTheirContentNames) {
  Load([&](Scene& s) { s.CreateGameObject("System")->AddComponent<MonoDI>(); });
  // One object collects all the probed classes. It is switched off before the first component is
  // added, since the order decides whether a component ever lives on an active object.
  GameObject* go = engine.activeScene().CreateGameObject("Probe");
  go->SetActive(false);  // fields only: nothing starts
  EXPECT_EQ(EditorField<float>(*go->AddComponent<GameStateController>(), "winDelay"), 3.0f);
  auto* door = go->AddComponent<DoorController>();
  EXPECT_EQ(EditorField<float>(*door, "waitToOpen"), 3.0f);
  EXPECT_EQ(EditorField<float>(*door, "kickPower"), 5.0f);
  auto* citizen = go->AddComponent<Citizen>();
  EXPECT_EQ(EditorField<int>(*citizen, "reward"), 5);
  EXPECT_EQ(EditorField<float>(*citizen, "rotateSpeed"), 0.7f);
  EXPECT_EQ(EditorField<int>(*citizen, "skinId"), 0);
  EXPECT_EQ(EditorField<float>(*go->AddComponent<CharacteristicsUIController>(), "fillTime"), 0.1f);
  auto* flying = go->AddComponent<FlyingText>();
  EXPECT_EQ(EditorField<float>(*flying, "height"), 5.0f);
  EXPECT_EQ(EditorField<float>(*flying, "scaleSize"), 1.0f);
  EXPECT_EQ(EditorField<float>(*flying, "timeToScale"), 0.2f);
  EXPECT_EQ(EditorField<float>(*flying, "timeToFade"), 1.0f);
  EXPECT_EQ(EditorField<float>(*go->AddComponent<Bullet>(), "time"), 0.2f);
  auto* unit = go->AddComponent<Unit>();
  EXPECT_EQ(EditorField<UnitType>(*unit, "unitType"), UnitType::Melee);
  // A failed lookup also returns false or 0, the very value expected here and in the other zero
  // checks. Such a check still cannot pass by accident, because EditorField records the failure
  // itself.
  EXPECT_FALSE(EditorField<bool>(*unit, "isStartUnit"));
  EXPECT_FALSE(EditorField<bool>(*unit, "blockConfig"));
  EXPECT_FALSE(unit->CanUpgrade());  // no level config yet
  auto* attack = go->AddComponent<AttackController>();
  EXPECT_FALSE(EditorField<bool>(*attack, "floor1"));
  // This member and `block` below are read straight from the C++ object, so these two lines prove
  // the default but not that content can reach it under that name.
  EXPECT_EQ(attack->globalCurrentSection, 0);
  EXPECT_TRUE(go->AddComponent<UnitAnimationController>()->block);
  EXPECT_EQ(EditorField<int>(*go->AddComponent<SectionFloorController>(), "sectionID"), 0);
  EXPECT_FALSE(EditorField<bool>(*go->AddComponent<UIDisabler>(), "disableMoneyGetUI"));
  EXPECT_EQ(EditorField<int>(*go->AddComponent<WindowController>(), "windowId"), 0);
}

}  // namespace
