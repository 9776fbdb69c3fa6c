/*
 * Makes the level folder's components known to the engine's asset registry, one call per type.
 * RegisterAllTypes runs this function after the engine, utility, injection, time and analytics
 * registrations and before the other game folders. A new component here needs both its include and
 * its call; nothing in the function notices a type that was left out.
 */
#include "engine/assets/registry.h"
#include "game/levels/camera_move_position.h"
#include "game/levels/cheats.h"
#include "game/levels/debug_panel.h"
#include "game/levels/enemy_units_respawn_manager.h"
#include "game/levels/finish_level_handler.h"
#include "game/levels/finish_view.h"
#include "game/levels/first_launch.h"
#include "game/levels/first_scene.h"
#include "game/levels/game_state_controller.h"
#include "game/levels/lock_camera.h"
#include "game/levels/lock_fps.h"
#include "game/levels/move_camera.h"
#include "game/levels/restart_button.h"
#include "game/levels/restart_scene_util_system.h"
#include "game/levels/scene_progression.h"
#include "game/levels/start_menu.h"
#include "game/levels/time_scaler.h"
#include "game/levels/win_hud.h"
#include "game/register_types.h"

void RegisterLevelsTypes() {
  using engine::assets::RegisterComponent;
  // Only the type is passed, so whatever the registry needs to know about a component has to come
  // from the type itself.
  RegisterComponent<Template::Scripts::Levels::SceneProgression>();
  RegisterComponent<Template::Scripts::Levels::FirstScene>();
  RegisterComponent<GameStateController>();
  RegisterComponent<FinishLevelHandler>();
  RegisterComponent<WinHUD>();
  RegisterComponent<LooseHUD>();
  RegisterComponent<GameplayHUD>();
  RegisterComponent<FinishView>();
  RegisterComponent<RestartButton>();
  RegisterComponent<StartMenu>();
  RegisterComponent<CameraMovePosition>();
  RegisterComponent<MoveCamera>();
  RegisterComponent<LockCamera>();
  RegisterComponent<EnemyUnitsRespawnManager>();
  RegisterComponent<Cheats>();
  RegisterComponent<DebugPanel>();
  RegisterComponent<TimeScaler>();
  RegisterComponent<LockFPS>();
  RegisterComponent<FirstLaunch>();
  RegisterComponent<RestartSceneUtilSystem>();
}
