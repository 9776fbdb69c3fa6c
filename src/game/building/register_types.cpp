/*
 * Registers the building's components, the dialogue record and the value converters for their
 * fields with the engine's asset registry. Everything happens in one call: built-in values and the
 * board types go first, then the converters for references to engine components, then the record
 * and the components themselves. A component added to this folder needs its own line in the list
 * at the end to be registered along with the others.
 */
#include "engine/assets/registry.h"
#include "engine/audio/audio_source.h"
#include "engine/effects/particle_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/assets/value_converter.h"
#include "game/building/citizen.h"
#include "game/building/dialogue_config.h"
#include "game/building/dialogue_controller.h"
#include "game/building/door_controller.h"
#include "game/building/dialogue_trigger.h"
#include "game/building/floor_manager_player.h"
#include "game/building/money_bag.h"
#include "game/building/scenery.h"
#include "game/building/section_floor_controller.h"
#include "game/building/section_manager_enemy.h"
#include "game/building/ui_disabler.h"
#include "game/building/window_controller.h"
#include "game/register_types.h"

void RegisterBuildingTypes() {
  using engine::assets::RegisterComponent;
  engine::assets::RegisterBuiltinValues();
  // The door, the window and the money bag have fields of type SoundsConfig, which the board's
  // configs header declares.
  RegisterBoardTypes();
  // Engine components our fields point at, whether or not content can create them yet.
  engine::assets::Converters::Ensure<engine::Ref<engine::ParticleSystem>>();
  // The list is a type of its own beside the single reference: the door has one doorOpenParticle,
  // while MoneyBag::takeParticles and WindowController::windowDestroyParticles are vectors.
  engine::assets::Converters::Ensure<std::vector<engine::Ref<engine::ParticleSystem>>>();
  engine::assets::Converters::Ensure<engine::Ref<engine::AudioSource>>();
  engine::assets::Converters::Ensure<std::vector<engine::Ref<engine::AudioSource>>>();
  engine::assets::Converters::Ensure<engine::Ref<engine::Image>>();
  engine::assets::Converters::Ensure<std::vector<engine::Ref<engine::Image>>>();
  engine::assets::Converters::Ensure<engine::Ref<engine::Text>>();
  engine::assets::Converters::Ensure<std::vector<engine::Ref<engine::Text>>>();
  engine::assets::RegisterRecord<DialogueConfig>("DialogueConfig", true);
  RegisterComponent<SectionManagerEnemy>();
  RegisterComponent<SectionFloorController>();
  RegisterComponent<FloorManagerPlayer>();
  RegisterComponent<DoorController>();
  RegisterComponent<WindowController>();
  RegisterComponent<Citizen>();
  RegisterComponent<DialogueController>();
  RegisterComponent<UIDisabler>();
  RegisterComponent<DialogueTrigger>();
  // Describes no fields, like Clouds below; registering it covers the bare component.
  RegisterComponent<SkinManagerCitizen>();
  RegisterComponent<MoneyBag>();
  RegisterComponent<MoneyBagManager>();
  RegisterComponent<Money>();
  RegisterComponent<InvisibleWallsRender>();
  RegisterComponent<RenderFalse>();
  RegisterComponent<Clouds>();
}
