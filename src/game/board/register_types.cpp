/*
 * Registers the board's records and components with the engine's asset registry, in a single
 * function that sets up the built-in values first. Element records such as SkinsCollection come
 * before the configs, and UnitsPopUp before the controller that lists it.
 */
#include "engine/assets/registry.h"
#include "engine/assets/value_converter.h"
#include "game/board/configs.h"
#include "game/board/drag.h"
#include "game/board/gameplay_ui_controller.h"
#include "game/board/id_manager.h"
#include "game/board/merge.h"
#include "game/board/merge_controller.h"
#include "game/board/save_units.h"
#include "game/board/skin_manager.h"
#include "game/board/spawn_point.h"
#include "game/board/unit_pop_up_controller.h"
#include "game/board/unit_spawn_controller.h"
#include "game/register_types.h"

void RegisterBoardTypes() {
  using engine::assets::RegisterComponent;
  using engine::assets::RegisterRecord;
  engine::assets::RegisterBuiltinValues();
  RegisterRecord<UnitCharacteristics>("UnitCharacteristics");
  RegisterRecord<SkinsCollection>("SkinsCollection");
  // Merge and SkinManager hold their configs from this group through shared pointers to const,
  // whereas UnitsPopUp, registered without the flag, is stored by value in a list.
  RegisterRecord<UnitLevelConfig>("UnitLevelConfig", true);
  RegisterRecord<ShopConfig>("ShopConfig", true);
  RegisterRecord<SpawnConfig>("SpawnConfig", true);
  RegisterRecord<MergeConfig>("MergeConfig", true);
  RegisterRecord<SkinsConfig>("SkinsConfig", true);
  RegisterRecord<SoundsConfig>("SoundsConfig", true);
  RegisterComponent<Project::Scripts::Floor::SpawnPoint>();
  RegisterComponent<IDManager>();
  RegisterComponent<SaveUnits>();
  RegisterComponent<SkinManager>();
  RegisterRecord<UnitsPopUp>("UnitsPopUp");
  RegisterComponent<Project::Scripts::Floor::SpawnPointSaveSystem>();
  RegisterComponent<UnitSpawnController>();
  RegisterComponent<Drag>();
  RegisterComponent<Merge>();
  RegisterComponent<MergeController>();
  // Registered beside its base as a type of its own; UnitPopUpController looks for the two
  // separately.
  RegisterComponent<MergeControllerTutorial>();
  RegisterComponent<GameplayUIController>();
  RegisterComponent<UnitPopUpController>();
}
