/*
 * Ties a fighter to a board position and animates the position's marker. AddUnit sets the link on
 * both sides, _unit here and the spawn point kept by the fighter. The marker is shrunk to nothing
 * in OnSyncStart, grown back by AdoptRoutine after a short wait, and shrunk again on OnStartGame.
 */
#include "game/board/spawn_point.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"

namespace Project::Scripts::Floor {

namespace {
const glm::vec4 kPlaceColor{0.45f, 1.0f, 0.5f, 1};
const glm::vec4 kMergeColor{1.0f, 0.8f, 0.2f, 1};
}

void SpawnPoint::AddUnit(::Unit* unit) {
  if (!unit) return;
  unit->currentSpawnPointIndex = ID;
  engine::Transform& t = unit->transform();
  t.position(Position());
  t.rotation(Rotation());
  t.SetParent(&transform(), true);
  unit->SpawnPoint(this);
  _unit = engine::Ref<::Unit>(unit);
}

engine::Vector3 SpawnPoint::Position() const { return transform().position(); }
engine::Quaternion SpawnPoint::Rotation() const { return transform().rotation(); }

void SpawnPoint::OnSyncStart() {
  if (!_background) return;
  // The marker pops in to the size it was authored at.
  _markerScale = _background->transform().localScale();
  _background->transform().localScale(engine::Vector3(0));
}

void SpawnPoint::Start() { StartCoroutine(AdoptRoutine()); }

engine::Routine SpawnPoint::AdoptRoutine() {
  co_await engine::WaitForSeconds(0.3f);
  // A fighter the level placed on the point itself.
  ::Unit* found = GetComponent<::Unit>();
  if (!found) found = GetComponentInChildren<::Unit>(false);
  // Whoever calls AddUnit during the 0.3 s wait comes first: the point is then occupied and the
  // fighter found here is not adopted.
  if (!IsOccupied() && found) {
    found->SpawnPoint(this);
    AddUnit(found);
  }
  if (_background)
    engine::Tweens::Scale(_background->transform(), _markerScale, 0.5f).SetEase(engine::Ease::OutBack);
}

void SpawnPoint::OnStartGame(const ::OnStartGame&) {
  Highlight(false);
  if (_background) engine::Tweens::Scale(_background->transform(), 0.0f, 0.5f).SetEase(engine::Ease::InBack);
}

void SpawnPoint::Highlight(bool on, bool merge) {
  if (!_background) {
    _highlighted = on;
    return;
  }
  // The resting colour is taken only on the change from unlit to lit. A drag lights the same point
  // repeatedly, and a second reading would store the highlight colour as the resting one.
  if (on && !_highlighted) _restColor = _background->material.color;
  if (on)
    _background->material.color = merge ? kMergeColor : kPlaceColor;
  else if (_highlighted)
    _background->material.color = _restColor;
  _highlighted = on;
}

void SpawnPoint::Describe(Template::Scripts::DI::Schema<SpawnPoint>& s) {
  s.Field("ID", &SpawnPoint::ID)
      .In(&SpawnPoint::_signal)
      .GetChild(&SpawnPoint::_background)
      .Get(&SpawnPoint::_spawnPointSaveSystem)
      .Sub<&SpawnPoint::OnStartGame>();
}

}  // namespace Project::Scripts::Floor

// Sets the fighter's side of the link only. The point's _unit is untouched, so the swap in
// MergeController::MouseUp empties the point itself.
void Unit::SpawnPoint(Project::Scripts::Floor::SpawnPoint* point) {
  _spawnPoint = engine::Ref<Project::Scripts::Floor::SpawnPoint>(point);
}
