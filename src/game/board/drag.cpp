/*
 * Carries a fighter under the pointer and tweens it onto a spawn point. StartDrag records the
 * depth and grab offset that UpdateDrag applies on each call until StopDrag. StopDrag moves
 * nothing itself; MoveToSpawnPoint or ReturnToSpawnPoint does the travelling, and the fighter is
 * added to the point only on arrival.
 */
#include "game/board/drag.h"

#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "game/board/spawn_point.h"
#include "game/units/sound_clips.h"
#include "game/units/unit.h"

engine::Camera* Drag::Camera() const { return engine::Camera::main(); }

void Drag::Start() {
  if (audioSource && soundsConfig) SetUpSource(*audioSource, soundsConfig->unitGrab, soundsConfig->unitGrabVolume);
  if (_boxCollider) {
    // The original size is kept before it is replaced, so that OnStartGame can restore it for the
    // fight.
    _startColliderSize = _boxCollider->size();
    _boxCollider->size(_colliderNewSize);
  }
}

void Drag::StartDrag() {
  if (audioSource) audioSource->Play();
  _isActive = true;
  _tween.Kill(false);  // its arrival does not run: the next drop places the fighter
  engine::Camera* cam = Camera();
  if (!cam) return;
  const engine::Vector3 position = transform().position();
  // The z of the screen point is the fighter's depth from the camera; UpdateDrag reuses it, so the
  // fighter stays at the depth it was picked at.
  _screenPoint = cam->WorldToScreenPoint(position);
  const glm::vec3 pointer = engine::Input::mousePosition();
  // The distance from the grabbed spot to the fighter's origin; without it the origin would jump
  // to the pointer.
  _offset = position - cam->ScreenToWorldPoint(engine::Vector3(pointer.x, pointer.y, _screenPoint.z));
}

void Drag::UpdateDrag() {
  if (!_isActive) return;
  engine::Camera* cam = Camera();
  if (!cam) return;
  const glm::vec3 pointer = engine::Input::mousePosition();
  transform().position(cam->ScreenToWorldPoint(engine::Vector3(pointer.x, pointer.y, _screenPoint.z)) + _offset +
                       engine::Vector3(0, 0, offset));
}

void Drag::StopDrag() {
  if (audioSource && !audioSource->isPlaying()) audioSource->Play();
  _isActive = false;
}

void Drag::ReturnToSpawnPoint() {
  if (_unit) MoveToSpawnPoint(_unit->SpawnPoint());
}

void Drag::MoveToSpawnPoint(Project::Scripts::Floor::SpawnPoint* point) {
  // A null point leaves a running move untouched.
  if (!point) return;
  _tween.Kill(false);
  // The move outlasts this call, so the completion holds Refs and tests both before using them, in
  // case the point or the fighter is gone by then.
  engine::Ref<Project::Scripts::Floor::SpawnPoint> target(point);
  engine::Ref<::Unit> self = _unit;
  _tween = engine::Tweens::Move(transform(), point->Position(), offsetTime).OnComplete([target, self] {
    if (target && self) target->AddUnit(self.get());
  });
}

void Drag::OnStartGame(const ::OnStartGame&) {
  if (_boxCollider) _boxCollider->size(_startColliderSize);
}

void Drag::Describe(Template::Scripts::DI::Schema<Drag>& s) {
  s.Field("offset", &Drag::offset)
      .Field("offsetTime", &Drag::offsetTime)
      .Field("_colliderNewSize", &Drag::_colliderNewSize)
      .Field("soundsConfig", &Drag::soundsConfig)
      .Field("audioSource", &Drag::audioSource)
      .Get(&Drag::_unit)
      .Get(&Drag::_boxCollider)
      .Sub<&Drag::OnStartGame>();
}
