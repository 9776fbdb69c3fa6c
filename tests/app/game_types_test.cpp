// What the app registers for the game tier: every editor field of every game
// component can be spelled in content, and a scene with the shared classes and
// their config files validates.
#include <gtest/gtest.h>

#include <sstream>

#include "app/app.h"
#include "engine/assets/temp_content.h"
#include "engine/assets/value_converter.h"
#include "engine/core/component_type.h"

namespace {

TEST(GameTypesTest, EveryEditorFieldOfTheGameClassesHasAContentSpelling) {
  // Registration has to come first, because the lookups below go by class name and by field type
  // and would find nothing in empty tables. Both tests call it, so it has to stand being called
  // more than once in one process.
  app::RegisterGameTypes();
  for (const char* name :
       {"Unit", "HealthSystem", "Enemy", "CombatSystem", "MeleeCombat", "ShootingCombat", "Bullet",
        "MoveControllerPlayerUnit", "MoveControllerEnemyUnit", "GameStateController", "AttackController",
        "InteractZoneController", "UnitContainer", "UnitFloorContainer", "SectionManagerEnemy",
        "SectionFloorController", "FloorManagerPlayer", "DoorController", "WindowController", "Citizen",
        "DialogueController", "UIDisabler", "FlyingText", "SkinManager", "UnitPhysicsController",
        "UnitAnimationController", "JointController", "CharacteristicsUIController", "MoneySystem", "MoneyText",
        "SpawnPoint", "IDManager", "SaveUnits"}) {
    const engine::ComponentType* type = engine::ComponentType::FindByName(name);
    // A missing class ends the test here, since the next loop reads through the pointer. A field
    // without a converter just marks a failure, so a single run names all such fields of these
    // classes.
    ASSERT_NE(type, nullptr) << name;
    for (const engine::FieldInfo& f : type->fields())
      EXPECT_NE(engine::assets::Converters::Find(*f.type), nullptr) << name << "." << f.name;
  }
  // No class of the engine or the game hides a field behind the component's type key.
  for (const engine::ComponentType* type : engine::ComponentType::All())
    for (const engine::FieldInfo& f : type->fields()) EXPECT_NE(f.name, "type") << type->qualifiedName();
}

TEST(GameTypesTest, ASceneOfTheSharedClassesWithTheirConfigsValidates) {
  app::RegisterGameTypes();
  testing_support::TempContent content;
  // The build list names the scene, and the scene names the three configs by path from the content
  // root. The "type" in a config has to match what the referring field holds.
  content.Write("build.json", R"({"scenes": ["scenes/a.json"]})");
  content.Write("configs/gizmos.json", R"({"type": "GizmosConfig", "attackOffset": 1.5, "stopRange": 2})");
  content.Write("configs/move.json", R"({"type": "MoveControllerConfig", "move": [1, 2, 0], "delay": 0.5})");
  content.Write("configs/lines.json", R"({"type": "DialogueConfig", "dialogs": ["Help!"], "fadeIn": 0.2})");
  // The values mix spellings on purpose: unitType is given by name, characterType by number, and
  // switches and config paths sit beside plain numbers.
  content.Write("scenes/a.json", R"({"objects": [
    {"name": "Fighter", "tag": "PlayerUnit", "components": [
      {"type": "Unit", "unitType": "Shooting", "characterType": 2, "unitLevel": 3},
      {"type": "InteractZoneController", "gizmosConfig": "configs/gizmos.json", "isShooting": true},
      {"type": "MoveControllerPlayerUnit", "moveControllerConfig": "configs/move.json"},
      {"type": "DialogueController", "dialogueConfig": "configs/lines.json"}]},
    {"name": "Door", "components": [{"type": "DoorController", "waitToOpen": 2, "kickPower": 4}]},
    {"name": "Citizen", "components": [{"type": "Citizen", "reward": 8, "citizenID": 1}]}]})");
  // The findings go into this stream, so a result other than 0 prints the reasons with the
  // failure.
  std::ostringstream lines;
  EXPECT_EQ(app::Validate(content.root(), lines), 0) << lines.str();
}

}  // namespace
