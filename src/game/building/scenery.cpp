/*
 * Turns off what a level should not show: the wall and renderer switches disable renderers but
 * leave their objects active, while UIDisabler deactivates whole objects of the display. Each does
 * its work once, in Start or Awake.
 */
#include "game/building/scenery.h"

#include "engine/render/mesh_renderer.h"
#include "game/building/ui_disabler.h"

void InvisibleWallsRender::Start() {
  _invisibleWalls.clear();
  for (engine::MeshRenderer* r : GetComponentsInChildren<engine::MeshRenderer>(true)) {
    _invisibleWalls.emplace_back(r);
    r->enabled(false);
  }
}

void InvisibleWallsRender::Describe(engine::Schema<InvisibleWallsRender>&) {}

void RenderFalse::Start() {
  if (_meshRenderer) _meshRenderer->enabled(false);
}

void RenderFalse::Describe(Template::Scripts::DI::Schema<RenderFalse>& s) { s.Get(&RenderFalse::_meshRenderer); }

void Clouds::Describe(engine::Schema<Clouds>&) {}
void SkinManagerCitizen::Describe(engine::Schema<SkinManagerCitizen>&) {}

// The third flag, disableMoneyGetUI, has no object to hide; FlyingText reads it when it starts.
void UIDisabler::Awake() {
  if (disableUpUI)
    for (const auto& go : {moneyPanel, restartButton, progressBar, settingsButton})
      if (go) go->SetActive(false);
  if (disableNewUnitUI && newUnit) newUnit->SetActive(false);
}
