/*
 * Makes the unit types known to the asset system: enums, config records, components and one
 * animator state behaviour. A single function does it in dependency order: built-in values and
 * board types, then converters for references to engine components, then the records and
 * components whose fields use them. A new type belongs after everything its fields refer to.
 */
#include "engine/assets/registry.h"
#include "engine/audio/audio_source.h"
#include "engine/effects/particle_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/assets/value_converter.h"
#include "game/register_types.h"
#include "game/units/animator_controller.h"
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
#include "game/units/random_animator_int_setter.h"
#include "game/units/shooting_combat.h"
#include "game/units/softbody.h"
#include "game/units/unit.h"
#include "game/units/unit_animation_controller.h"
#include "game/units/unit_container.h"
#include "game/units/unit_floor_container.h"
#include "game/units/unit_physics_controller.h"
#include "game/units/unit_type.h"

void RegisterUnitsTypes() {
  using engine::assets::RegisterComponent;
  using engine::assets::RegisterRecord;
  engine::assets::RegisterBuiltinValues();
  // The board's records first: a fighter's fields refer to them.
  RegisterBoardTypes();
  // Engine components our fields point at, whether or not content can create them yet.
  engine::assets::Converters::Ensure<engine::Ref<engine::ParticleSystem>>();
  // A single reference and a vector of references are different C++ types, so each gets its own
  // converter.
  engine::assets::Converters::Ensure<std::vector<engine::Ref<engine::ParticleSystem>>>();
  // Needed by fields such as ShootingCombat::audioSource and
  // MoveControllerPlayerUnit::audioSource.
  engine::assets::Converters::Ensure<engine::Ref<engine::AudioSource>>();
  engine::assets::Converters::Ensure<std::vector<engine::Ref<engine::AudioSource>>>();
  engine::assets::Converters::Ensure<engine::Ref<engine::Image>>();
  engine::assets::Converters::Ensure<std::vector<engine::Ref<engine::Image>>>();
  engine::assets::Converters::Ensure<engine::Ref<engine::Text>>();
  engine::assets::Converters::Ensure<std::vector<engine::Ref<engine::Text>>>();
  // The strings are the spellings tied to the enumerators; renaming an enumerator in C++ does not
  // change them, but editing a string alters what content must write.
  engine::assets::RegisterEnum<UnitType>({{"Melee", UnitType::Melee}, {"Shooting", UnitType::Shooting}});
  RegisterRecord<GizmosConfig>("GizmosConfig", true);
  // Both move controllers hold this record through a shared pointer to const, as JointController
  // does with JointConfig.
  RegisterRecord<MoveControllerConfig>("MoveControllerConfig", true);
  RegisterRecord<JointConfig>("JointConfig", true);
  RegisterComponent<Unit>();
  RegisterComponent<HealthSystem>();
  RegisterComponent<Enemy>();
  // MeleeCombat and ShootingCombat name this class as their base in Describe.
  RegisterComponent<CombatSystem>();
  RegisterComponent<MeleeCombat>();
  RegisterComponent<ShootingCombat>();
  RegisterComponent<Bullet>();
  RegisterComponent<MoveControllerPlayerUnit>();
  RegisterComponent<MoveControllerEnemyUnit>();
  RegisterComponent<AttackController>();
  RegisterComponent<InteractZoneController>();
  RegisterComponent<UnitContainer>();
  RegisterComponent<UnitFloorContainer>();
  RegisterComponent<UnitPhysicsController>();
  RegisterComponent<UnitAnimationController>();
  RegisterComponent<JointController>();
  RegisterComponent<CharacteristicsUIController>();
  RegisterComponent<AnimatorController>();
  // Registered ahead of BoneUnit and BoneCube, which both have a Shape field of this type.
  // Softbody itself is no component, only static members.
  engine::assets::RegisterEnum<Softbody::ColliderShape>(
      {{"Box", Softbody::ColliderShape::Box}, {"Sphere", Softbody::ColliderShape::Sphere}});
  RegisterComponent<BoneUnit>();
  RegisterComponent<BoneCube>();
  // A state behaviour belongs to an animator state and not to a game object, so it goes into the
  // registry of StateMachineBehaviour under its name.
  engine::StateMachineBehaviour::Register<RandomAnimatorIntSetter>("RandomAnimatorIntSetter");
}
