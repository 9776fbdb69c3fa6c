/*
 * Runs the registration functions in one fixed pass: engine folders first, then utilities,
 * injection, time and analytics, and the game's own folders last.
 */
#include "game/register_types.h"

#include "analytics/register_types.h"
#include "engine/animation/register_types.h"
#include "engine/audio/register_types.h"
#include "engine/camera/register_types.h"
#include "engine/effects/register_types.h"
#include "engine/physics/register_types.h"
#include "engine/render/register_types.h"
#include "engine/ui/register_types.h"
#include "framework/injection/register_types.h"
#include "framework/time/register_types.h"
#include "util/register_types.h"

void RegisterAllTypes() {
  engine::RegisterCameraTypes();
  engine::RegisterUiTypes();
  engine::RegisterRenderTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterAudioTypes();
  engine::RegisterAnimationTypes();
  engine::RegisterEffectsTypes();
  Template::Scripts::Utils::RegisterUtilTypes();
  Template::Scripts::DI::RegisterInjectionTypes();
  Template::Scripts::RegisterTimeTypes();
  Template::Scripts::Analytics::RegisterAnalyticsTypes();
  // A further game folder needs its function declared in the header and called here; until then
  // its types stay unknown to the content loader.
  RegisterLevelsTypes();
  RegisterBoardTypes();
  RegisterUnitsTypes();
  RegisterBuildingTypes();
  RegisterHudTypes();
}
