#include "engine/assets/registry.h"
#include "game/levels/first_scene.h"
#include "game/levels/game_state_controller.h"
#include "game/levels/scene_progression.h"
#include "game/register_types.h"

void RegisterLevelsTypes() {
  using engine::assets::RegisterComponent;
  RegisterComponent<Template::Scripts::Levels::SceneProgression>();
  RegisterComponent<Template::Scripts::Levels::FirstScene>();
  RegisterComponent<GameStateController>();
}
